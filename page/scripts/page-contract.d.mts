// The types of page-contract.mjs, for the tests that read the contract.
export interface PageContract {
  commands: { name: string; wire: string; argument: string; reply: string }[];
  events: { name: string; wire: string; payload: string }[];
  progressKeys: { name: string; wire: string; type: string }[];
  statuses: { name: string; wire: string }[];
}
export const contractFile: string;
export const statusesFile: string;
export const generatedFile: string;
export function readContract(): PageContract;
export function writePageContract(output?: string): string;

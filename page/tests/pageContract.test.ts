// @vitest-environment node
// The names the page and the program say to each other are written once, in
// native/src/app/page_contract.h (and the result statuses in
// native/src/vtproj/core/result_statuses.h), and reach the page only through
// the module generated from them: no other source spells one.
import { describe, expect, it } from 'vitest';
import { readContract } from '../scripts/page-contract.mjs';
import { codeOf, sourceFiles } from './support/sources';

const contract = readContract();
const contractFiles = ['native/src/app/page_contract.h', 'native/src/vtproj/core/result_statuses.h'];
const sources = [
  ...sourceFiles('page/src', ['.ts', '.tsx']).filter((file) => !file.startsWith('page/src/generated/')),
  ...sourceFiles('native/src', ['.cpp', '.h', '.js']).filter((file) => !contractFiles.includes(file)),
];

const quoted = (name: string) => new RegExp(`['"\`]${name.replace(/[-]/g, '\\-')}['"\`]`);
// A status written as a status: compared with, or given as, one.
const asStatus = (name: string) =>
  new RegExp(`status\\s*(?:[!=]==?|:)\\s*['"]${name}['"]|['"]${name}['"]\\s*[!=]==?\\s*[\\w.]*status`);

describe('the page contract', () => {
  const names = [
    ...contract.commands.flatMap((command) => [command.wire, command.argument].filter(Boolean)),
    ...contract.events.map((event) => event.wire),
  ];

  it('lists the commands, their argument and the events', () => {
    expect(names).toEqual([
      'get_ui_messages',
      'process_vtproj_file',
      'filePath',
      'find_folder_projects',
      'folderPath',
      'stop_conversions',
      'batch_started',
      'batch_ended',
      'menu-open',
      'menu-about',
      'conversion-progress',
    ]);
  });

  it.each(names)('no source but the contract spells %s', (name) => {
    expect(sources.filter((file) => quoted(name).test(codeOf(file)))).toEqual([]);
  });

  it.each(contract.statuses.map((status) => status.wire))('no source but the contract spells the status %s', (name) => {
    const stray = sources.filter((file) => {
      const code = codeOf(file);
      return file.startsWith('native/') ? quoted(name).test(code) : asStatus(name).test(code);
    });
    expect(stray).toEqual([]);
  });
});

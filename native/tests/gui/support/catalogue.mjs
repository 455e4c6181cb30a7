// The tool's message catalogue as the tests read it, to compare what the
// page shows with the texts it should show.
import { readFileSync } from "node:fs";
import path from "node:path";

const catalogueFile = path.join(import.meta.dirname, "..", "..", "..", "resources", "messages.toml");

// The catalogue's sections as {section: {key: text}}. Its values are basic
// one-line strings, whose escapes JSON reads the same way.
export function readCatalogue(file = catalogueFile) {
  const sections = {};
  let current;
  for (const line of readFileSync(file, "utf8").split("\n")) {
    const header = line.match(/^\[(\w+)\]\s*$/);
    if (header) {
      current = sections[header[1]] = {};
      continue;
    }
    const entry = line.match(/^(\w+)\s*=\s*(".*")\s*$/);
    if (entry && current) current[entry[1]] = JSON.parse(entry[2]);
  }
  return sections;
}

// A catalogue template with its placeholders filled, each at its first
// occurrence, as the page fills them (a replacement function, so that a "$"
// in a value stays as it is, as it does on the page).
export const fill = (template, values) =>
  Object.entries(values).reduce(
    (text, [name, value]) => text.replace(`{${name}}`, () => String(value)),
    template,
  );

import { describe, expect, it } from 'vitest';
import { fillTemplate, fillWithNames, type TemplateValue } from '../src/texts';

describe('fillTemplate', () => {
  const cases: { name: string; template: string; values: TemplateValue[]; expected: string }[] = [
    { name: 'fills each listed name', template: '{current} of {total}', values: [['current', 0], ['total', 4]], expected: '0 of 4' },
    { name: 'replaces only the first occurrence', template: '{count} and {count}', values: [['count', 3]], expected: '3 and {count}' },
    { name: 'leaves a text without its placeholder unchanged', template: 'No counts here', values: [['count', 3]], expected: 'No counts here' },
    { name: 'keeps unlisted names as typed', template: '{count} of {unknown}', values: [['count', 2]], expected: '2 of {unknown}' },
    { name: 'fills details placed before total', template: '{details} in {total}', values: [['total', 5], ['details', '2 fixed, 3 errors']], expected: '2 fixed, 3 errors in 5' },
    { name: 'inserts values unchanged, dollar patterns included', template: 'got {details}', values: [['details', '$& $1 $$']], expected: 'got $& $1 $$' },
    {
      name: 'searches the text as it stands after earlier values',
      template: '{count} kept, {ignored} ignored',
      values: [['count', '{ignored}'], ['ignored', 1]],
      expected: '1 kept, {ignored} ignored',
    },
    { name: 'does not trim or escape', template: '  <b>{total}</b>  ', values: [['total', 12345]], expected: '  <b>12345</b>  ' },
  ];

  it.each(cases)('$name', ({ template, values, expected }) => {
    expect(fillTemplate(template, values)).toBe(expected);
  });
});

describe('fillWithNames', () => {
  it.each([
    { name: 'fills each name', template: '{input} → {output}', values: [['input', 'a.vtproj'], ['output', 'a_fixed.vtproj']], expected: 'a.vtproj → a_fixed.vtproj' },
    { name: 'never fills a placeholder inside a name put in before', template: '{input} → {output}', values: [['input', '{output}.vtproj'], ['output', 'b']], expected: '{output}.vtproj → b' },
    { name: 'fills names in either order', template: '{output} from {input}', values: [['input', 'a'], ['output', 'b']], expected: 'b from a' },
    { name: 'keeps a second occurrence and unlisted names as typed', template: '{input} {input} {x}', values: [['input', 'a']], expected: 'a {input} {x}' },
  ] as { name: string; template: string; values: TemplateValue[]; expected: string }[])('$name', ({ template, values, expected }) => {
    expect(fillWithNames(template, values)).toBe(expected);
  });
});

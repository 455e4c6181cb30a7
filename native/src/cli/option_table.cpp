/*
 * Builds an option's term from left to right, so a missing short form or value leaves no stray
 * comma or space.
 */
#include "cli/option_table.h"

namespace vtproj::cli {

std::string option_term(const OptionSpec& option) {
  std::string term;
  if (option.short_name != '\0') term = std::string{'-', option.short_name} + ", ";
  term += std::string("--") + option.name;
  if (!option.argument.empty()) term += " " + std::string(option.argument);
  return term;
}

}  // namespace vtproj::cli

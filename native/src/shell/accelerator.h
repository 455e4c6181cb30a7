// Menu accelerators are written in a portable form ("CmdOrCtrl+O", "Cmd+W",
// "Shift+Alt+F5"); each backend translates them to its toolkit's syntax.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// GTK's syntax: "CmdOrCtrl"/"CommandOrControl" -> <Primary>, "Cmd"/"Command"/
// "Super"/"Meta" -> <Super>, "Ctrl"/"Control" -> <Control>, "Alt"/"Option" ->
// <Alt>, "Shift" -> <Shift>; the key last, letters in lower case. Returns
// nothing for an empty key, an unknown modifier or a key given twice.
std::optional<std::string> to_gtk_accelerator(std::string_view portable);

// Every GTK accelerator for the portable form: the translation above, then,
// when the form names the Command key ("Cmd", "Command") and not Control,
// the same with Control in its place. On Linux, Control sits where a Mac has
// Command, and desktop shells keep Super for themselves.
std::optional<std::vector<std::string>> to_gtk_accelerators(std::string_view portable);

}  // namespace shell

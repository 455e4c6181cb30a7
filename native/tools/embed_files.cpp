// Build-time tool: writes a C++ source that builds files into the program.
// The one way the build embeds files:
//
//   embed_files text <output.cpp> <header> [<function> <file>]...
//     each <function> returns the bytes of its <file> as a std::string_view
//     (the catalogue in the command line, the bridge's scripts in the shell);
//   embed_files assets <output.cpp> <header> <function> <root> [files...]
//     the files compressed with Brotli, as the shell::AssetTable that
//     <function> returns (the page in the desktop program); each file is
//     keyed by its path below <root>, with a leading slash.
//
// Each <function> is the qualified name of an accessor that <header>
// declares, e.g. app::page_assets. The output is replaced only when its
// text changes, so an unchanged input rebuilds nothing.
#include <brotli/encode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string compress(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 1024, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string mime_type(const std::filesystem::path& path) {
  static const std::map<std::string, std::string> kTypes{
      {".html", "text/html"},        {".js", "text/javascript"},     {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"},  {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},         {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},      {".woff", "font/woff"},         {".txt", "text/plain"},
      {".map", "application/json"}, {".webp", "image/webp"}};
  auto found = kTypes.find(path.extension().string());
  return found == kTypes.end() ? "application/octet-stream" : found->second;
}

// A C string literal: printable ASCII kept (but "?", which could form a
// trigraph), anything else escaped in octal.
std::string c_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

// The bytes as the initialiser of an array of unsigned char, 20 a line.
void write_bytes(std::ostream& source, const std::string& bytes) {
  source << "{";
  for (std::size_t b = 0; b < bytes.size(); ++b) {
    source << (b % 20 == 0 ? "\n  " : "") << static_cast<unsigned>(static_cast<unsigned char>(bytes[b])) << ",";
  }
  // An empty array is not allowed; the size is kept apart anyway.
  source << (bytes.empty() ? "0" : "") << "\n}";
}

void write_texts(std::ostream& source, char** pairs, int count) {
  if (count % 2 != 0) throw std::runtime_error("every function needs its file");
  for (int i = 0; i < count; i += 2) {
    const std::string bytes = read_file(pairs[i + 1]);
    source << "namespace {\nconst unsigned char kText" << i / 2 << "[] = ";
    write_bytes(source, bytes);
    source << ";\n}  // namespace\n\n";
    source << "std::string_view " << pairs[i] << "() {\n  return {reinterpret_cast<const char*>(kText"
           << i / 2 << "), " << bytes.size() << "};\n}\n\n";
  }
}

void write_assets(std::ostream& source, const char* function, const std::filesystem::path& root,
                  char** files, int count) {
  source << "namespace {\n\n";
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) {
    const std::filesystem::path file = files[i];
    const std::string raw = read_file(file);
    const std::string packed = compress(raw);
    const std::string key = "/" + std::filesystem::relative(file, root).generic_string();
    source << "const unsigned char kData" << entries.size() << "[] = ";
    write_bytes(source, packed);
    source << ";\n\n";
    entries.push_back("  {" + c_string(key) + ", " + c_string(mime_type(file)) + ", {kData" +
                      std::to_string(entries.size()) + ", " + std::to_string(packed.size()) +
                      "}, " + std::to_string(raw.size()) + "},\n");
  }
  if (entries.empty()) {
    source << "const std::span<const shell::Asset> kAssets;\n\n";
  } else {
    source << "const shell::Asset kAssetArray[] = {\n";
    for (const std::string& entry : entries) source << entry;
    source << "};\nconst std::span<const shell::Asset> kAssets(kAssetArray);\n\n";
  }
  source << "}  // namespace\n\n";
  source << "const shell::AssetTable& " << function << "() {\n";
  source << "  static const shell::AssetTable table{kAssets};\n  return table;\n}\n";
}

// Writes `text` to `path` unless the file holds it already.
void write_if_changed(const std::filesystem::path& path, const std::string& text) {
  if (std::filesystem::exists(path) && read_file(path) == text) return;
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

constexpr const char* kUsage =
    "usage: embed_files text <output.cpp> <header> [<function> <file>]...\n"
    "       embed_files assets <output.cpp> <header> <function> <root> [files...]\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool text = mode == "text" && argc >= 4;
  const bool assets = mode == "assets" && argc >= 6;
  if (!text && !assets) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    std::ostringstream source;
    source << "// Generated by embed_files; do not edit.\n#include \"" << argv[3] << "\"\n\n";
    if (text) {
      source << "#include <string_view>\n\n";
      write_texts(source, argv + 4, argc - 4);
    } else {
      write_assets(source, argv[4], argv[5], argv + 6, argc - 6);
    }
    write_if_changed(argv[2], source.str());
  } catch (const std::exception& error) {
    std::cerr << "embed_files: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

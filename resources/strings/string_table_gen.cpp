// Build-time generator: turns a string-table source (.tsv) into a C++ source
// and header that define and register one StringTable.
//
//   string_table_gen <in.tsv> <TableName> <AccessorName> <install:0|1> <out.cpp> <out.h> <include path of out.h>
//
// The .tsv format is described in the header comment of each table: lines
// starting with '#' are comments; every other line is
//   id <TAB> English <TAB> German <TAB> Dutch <TAB> French [<TAB> note]
// The English id is the line's id; the other languages get the id plus 2000,
// 4000 and 6000. Inside a text, "\n", "\t" and "\\" stand for a line break, a
// tab and a backslash. A malformed table stops the build with the file name,
// line number and reason, so a broken table never reaches a program.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kOffsets[] = {0, 2000, 4000, 6000};
constexpr int kLanguages = 4;

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  std::fprintf(stderr, "%s: error: %s\n", where.c_str(), why.c_str());
  std::exit(1);
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) return false;
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Resolves the three escapes; any other backslash sequence is an error.
bool Unescape(const std::string& in, std::string* out, std::string* why) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      *out += in[i];
      continue;
    }
    if (i + 1 >= in.size()) {
      *why = "text ends in a lone backslash";
      return false;
    }
    const char e = in[++i];
    if (e == 'n') {
      *out += '\n';
    } else if (e == 't') {
      *out += '\t';
    } else if (e == '\\') {
      *out += '\\';
    } else {
      *why = std::string("unknown escape \\") + e;
      return false;
    }
  }
  return true;
}

// A C++ string literal of the bytes; octal escapes never swallow the
// characters that follow them, unlike hexadecimal ones.
std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '?') {
      out += "\\?";  // no trigraphs
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Writes through a temporary and a rename, so an interrupted build never
// leaves a half-written source behind.
bool WriteFile(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: %s <in.tsv> <TableName> <AccessorName> <install:0|1> <out.cpp> <out.h> <include>\n",
                 argv[0]);
    return 2;
  }
  const std::string in_path = argv[1], table_name = argv[2], accessor = argv[3];
  const bool install = std::string(argv[4]) == "1";
  const std::string out_cpp = argv[5], out_h = argv[6], include = argv[7];

  std::ifstream in(in_path, std::ios::binary);
  if (!in) Fail(in_path, "cannot open");

  std::map<int, std::string> texts;  // id with offset -> text
  std::map<int, int> english_line;   // English id -> line
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    const std::string where = in_path + ":" + std::to_string(line_no);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!ValidUtf8(line)) Fail(where, "not valid UTF-8");
    const std::vector<std::string> cols = SplitTabs(line);
    if (cols.size() != 1 + kLanguages && cols.size() != 2 + kLanguages) {
      Fail(where, "expected id, four texts and an optional note separated by tabs, found " +
                      std::to_string(cols.size()) + " columns");
    }
    char* end = nullptr;
    const long id = std::strtol(cols[0].c_str(), &end, 10);
    if (cols[0].empty() || *end != '\0' || id < 1 || id >= kOffsets[1]) {
      Fail(where, "bad English id '" + cols[0] + "'");
    }
    if (english_line.count(static_cast<int>(id))) {
      Fail(where, "id " + cols[0] + " already given on line " + std::to_string(english_line[id]));
    }
    english_line[static_cast<int>(id)] = line_no;
    for (int lang = 0; lang < kLanguages; ++lang) {
      std::string text, why;
      if (!Unescape(cols[1 + lang], &text, &why)) Fail(where, why);
      if (text.empty()) Fail(where, "empty text in column " + std::to_string(2 + lang));
      texts[static_cast<int>(id) + kOffsets[lang]] = text;
    }
  }
  if (english_line.empty()) Fail(in_path, "no entries");
  const int first = english_line.begin()->first;
  const int last = english_line.rbegin()->first;
  if (last - first + 1 != static_cast<int>(english_line.size())) {
    for (int id = first; id <= last; ++id) {
      if (!english_line.count(id)) Fail(in_path, "id " + std::to_string(id) + " is missing");
    }
  }

  std::string guard = "MV_" + include;
  for (char& c : guard) c = std::isalnum(static_cast<unsigned char>(c)) ? std::toupper(c) : '_';
  guard += "_";

  const std::string source = in_path.substr(in_path.find_last_of('/') + 1);
  std::ostringstream h;
  h << "// Generated from " << source << " by string_table_gen; do not edit.\n"
    << "#ifndef " << guard << "\n#define " << guard << "\n\n"
    << "#include \"common/string_table.h\"\n\nnamespace mv {\n\n"
    << "// The string table of " << table_name << ": ids " << first << "-" << last
    << " in English and the same ids + 2000, + 4000, + 6000 in German, Dutch and French.\n"
    << "const StringTable& " << accessor << "();\n\n}  // namespace mv\n\n#endif  // " << guard << "\n";

  std::ostringstream cpp;
  cpp << "// Generated from " << source << " by string_table_gen; do not edit.\n"
      << "#include \"" << include << "\"\n\nnamespace mv {\nnamespace {\n\n"
      << "constexpr StringTable::Entry kEntries[] = {\n";
  for (const auto& [id, text] : texts) cpp << "    {" << id << ", " << Literal(text) << "},\n";
  cpp << "};\n\nconstexpr StringTable kTable(" << Literal(table_name) << ", kEntries);\n"
      << "[[maybe_unused]] const bool kRegistered = RegisterStringTable(kTable, "
      << (install ? "true" : "false") << ");\n\n}  // namespace\n\n"
      << "const StringTable& " << accessor << "() { return kTable; }\n\n}  // namespace mv\n";

  if (!WriteFile(out_h, h.str())) Fail(out_h, "cannot write");
  if (!WriteFile(out_cpp, cpp.str())) Fail(out_cpp, "cannot write");
  return 0;
}

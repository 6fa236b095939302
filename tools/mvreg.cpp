// mvreg: the command-line editor of the suite's registry hives.
//
//   mvreg set <key> <name> dword <number>    (decimal, or hexadecimal after 0x)
//   mvreg set <key> <name> sz <text>
//   mvreg set <key> <name> binary <hex>      (pairs of hexadecimal digits)
//   mvreg get <key> <name>
//   mvreg delete <key> [<name>]
//   mvreg list <key>
//   mvreg --help
//
// <key> starts with its hive: 'HKLM\Software\Marvelt Virerovaraz\Valdock'
// (HKLM, HKCU, HKCR or their long names). An empty <name> is the key's
// default value. Exit status: 0 done, 1 the key or value is missing or the
// hive could not be read or written, 2 the command line is wrong.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: mvreg set <key> <name> dword|sz|binary <data>\n"
    "       mvreg get <key> <name>\n"
    "       mvreg delete <key> [<name>]\n"
    "       mvreg list <key>\n"
    "       mvreg --help\n"
    "<key> starts with HKLM, HKCU or HKCR, e.g. 'HKLM\\Software\\Marvelt Virerovaraz'\n";

const char kHelpText[] =
    "Reads and edits the suite's registry: the settings of the server and the\n"
    "programs, and the registration of the server's classes. The hives are files\n"
    "under $MARVELT_HOME (default ~/.config/marvelt).\n"
    "  dword <data>   a decimal number, or hexadecimal after 0x\n"
    "  sz <data>      a text\n"
    "  binary <data>  pairs of hexadecimal digits\n"
    "An empty <name> ('') is the key's default value. Exit status: 0 done, 1 the\n"
    "key or value is missing or the hive could not be read or written, 2 the\n"
    "command line is wrong.\n";

// Returns the exit status, so a caller can report and leave in one return statement.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "mvreg: %s\n%s", problem.c_str(), kUsageText);
  return kUsage;
}

// Leaves out the usage text, as the command line itself was well formed.
int Failed(const std::string& problem) {
  std::fprintf(stderr, "mvreg: %s\n", problem.c_str());
  return kFailed;
}

// Splits "HKLM\Software\X" into the hive and the path below it.
bool SplitKey(const std::string& text, mv::Hive* hive, std::string* path) {
  const size_t slash = text.find('\\');
  // Without a backslash, find gives npos and substr takes the whole text, so "HKLM" alone is a
  // hive with an empty path.
  const std::string head = text.substr(0, slash);
  *path = slash == std::string::npos ? "" : text.substr(slash + 1);
  return mv::ParseHive(head, hive);
}

// Accepts a number only if it fills the whole text and fits 32 bits: "0x1F" gives 31, while
// "4294967296", "-1" and "12z" fail. The contents of *out count only when the result is true,
// since "12z" has already stored 12.
bool ParseDword(std::string_view text, uint32_t* out) {
  int base = 10;
  // from_chars does not take a "0x" prefix itself, so it is cut off here. A bare "0x" is too short
  // for this branch and then fails as a decimal number, because parsing stops at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, *out, base);
  return !text.empty() && ec == std::errc() && p == end;
}

// Appends to *out, so the caller passes an empty one and drops it on failure, when the pairs
// before the bad one are already in it. Empty text is valid and gives a binary value of no bytes.
bool ParseHex(std::string_view text, mv::RegistryBinary* out) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    uint8_t byte = 0;
    auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
    // The end check is needed besides the error code: for "1g" from_chars reads the 1, stops and
    // reports no error.
    if (ec != std::errc() || p != text.data() + i + 2) return false;
    out->push_back(byte);
  }
  return true;
}

std::string Hex(const mv::RegistryBinary& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : bytes) {
    // High half first, the order ParseHex reads, so printed bytes can be passed back to set: 0x1a
    // becomes "1a".
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0xf]);
  }
  return text;
}

// "dword 5050", "sz text", "binary 01ab" as get and list print them.
std::string TypedText(const mv::RegistryValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return "sz " + *text;
  if (const auto* dword = std::get_if<uint32_t>(&value)) return "dword " + std::to_string(*dword);
  // std::get throws if the value holds another type, so a type added to RegistryValue needs its
  // own branch above.
  const auto& bytes = std::get<mv::RegistryBinary>(value);
  return bytes.empty() ? "binary" : "binary " + Hex(bytes);
}

// Drops the type word by cutting at the first blank, which leaves blanks in the data alone: "sz a
// b" gives "a b". An empty binary value is typed without a blank and so gives an empty text.
std::string ValueText(const mv::RegistryValue& value) {
  const std::string typed = TypedText(value);
  const size_t space = typed.find(' ');
  return space == std::string::npos ? "" : typed.substr(space + 1);
}

int Set(mv::Registry& registry, mv::Hive hive, const std::string& key,
        const std::vector<std::string>& args) {
  // The count includes the program name and the command, so a text with blanks has to arrive as
  // one quoted argument.
  if (args.size() != 6) return Usage("set needs <key> <name> <type> <data>");
  const std::string& name = args[3];
  const std::string& type = args[4];
  const std::string& data = args[5];
  mv::RegistryValue value;
  // The data is parsed completely before SetValue is called, so a wrong type or malformed data
  // leaves the registry as it was.
  if (type == "dword") {
    uint32_t number = 0;
    if (!ParseDword(data, &number)) return Usage("not a 32-bit unsigned number: " + data);
    value = number;
  } else if (type == "sz") {
    value = data;
  } else if (type == "binary") {
    mv::RegistryBinary bytes;
    if (!ParseHex(data, &bytes)) return Usage("not pairs of hexadecimal digits: " + data);
    value = std::move(bytes);
  } else {
    return Usage("unknown type '" + type + "' (dword, sz or binary)");
  }
  if (!registry.SetValue(hive, key, name, value)) {
    return Failed("cannot set value: " + mv::RegistryLastError());
  }
  return kOk;
}

// Returns the exit status of the whole program. Each argument is counted before it is read, and
// the command word is checked before the key, so "mvreg foo" reports the unknown command and not a
// missing key.
int Run(const std::vector<std::string>& args) {
  if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
    std::printf("%s%s", kUsageText, kHelpText);
    return kOk;
  }
  if (args.size() < 2) return Usage("missing command");
  const std::string& command = args[1];
  if (command != "set" && command != "get" && command != "delete" && command != "list") {
    return Usage("unknown command '" + command + "'");
  }
  if (args.size() < 3) return Usage(command + " needs a <key>");
  mv::Hive hive;
  std::string key;
  if (!SplitKey(args[2], &hive, &key)) return Usage("unknown hive in key: " + args[2]);
  mv::Registry registry;
  if (command == "set") return Set(registry, hive, key, args);
  if (command == "get") {
    if (args.size() != 4) return Usage("get needs <key> <name>");
    // A missing key and a missing value end in the same message, as only the lookup's empty result
    // is tested.
    const auto value = registry.GetValue(hive, key, args[3]);
    if (!value) return Failed("no value '" + args[3] + "' in " + args[2]);
    std::printf("%s\n", ValueText(*value).c_str());
    return kOk;
  }
  if (command == "delete") {
    // The number of arguments decides what goes: without a name the key itself is deleted, while
    // an empty name ('') still counts as the fourth argument and deletes just the default value.
    if (args.size() == 3) {
      if (!registry.DeleteKey(hive, key)) {
        return Failed("cannot delete " + args[2] + ": " + mv::RegistryLastError());
      }
      return kOk;
    }
    if (args.size() != 4) return Usage("delete needs <key> [<name>]");
    if (!registry.DeleteValue(hive, key, args[3])) {
      return Failed("cannot delete '" + args[3] + "' in " + args[2] + ": " +
                    mv::RegistryLastError());
    }
    return kOk;
  }
  if (command == "list") {
    if (args.size() != 3) return Usage("list needs <key>");
    // Checked first so that a missing key fails with status 1, whereas an existing key with
    // nothing in it prints nothing and succeeds.
    if (!registry.KeyExists(hive, key)) return Failed("no key " + args[2]);
    for (const std::string& sub : registry.ListSubkeys(hive, key)) {
      // The trailing backslash tells subkeys from the values listed after them.
      std::printf("%s\\\n", sub.c_str());
    }
    for (const std::string& name : registry.ListValues(hive, key)) {
      const auto value = registry.GetValue(hive, key, name);
      if (!value) continue;  // removed by another process meanwhile
      std::printf("%s = %s\n", name.empty() ? "(default)" : name.c_str(),
                  TypedText(*value).c_str());
    }
    return kOk;
  }
  return Usage("unknown command '" + command + "'");  // not reached: checked above
}

}  // namespace

int main(int argc, char** argv) {
  // The program name stays at index 0, which the argument counts and indexes in Run and Set rely
  // on.
  return Run(std::vector<std::string>(argv, argv + argc));
}

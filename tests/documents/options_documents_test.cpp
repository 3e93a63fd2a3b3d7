// The documents that list the options — kaax(6), kaaxtool(1) and the README's section on
// running kaax — held to the options the two programs declare, both ways round.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "host/options.h"

namespace {

// Three steps up from this source file: documents, then tests, then the folder holding docs and
// README.md. The path comes from the compiler's __FILE__, so if that is relative, the documents
// are found only from the matching working directory.
const std::filesystem::path kSourceFolder =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

// A file that cannot be opened reads as an empty string; Section then returns nothing, and the
// tests' ASSERT_FALSE checks on their sections report it.
std::string ReadDocument(const std::filesystem::path& relative) {
  std::ifstream in(kSourceFolder / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A manual page's source as its reader sees the words: "\-\-pass\-sums" is "--pass-sums",
// and font changes such as "\fI" leave nothing.
std::string ManText(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The text from the line `heading` up to the next line that starts with `next` (or the end).
std::string Section(const std::string& text, const std::string& heading, const std::string& next) {
  // The heading must fill its whole line, so a longer heading that merely begins with the same
  // words is passed over.
  const size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  // The 2 counts the newlines on either side of the heading, so the body starts on the line after
  // it.
  const size_t body = start + heading.size() + 2;
  // A "### " subheading does not end a "## " section, because the search wants the space right
  // after two hash signs.
  const size_t end = text.find("\n" + next, body);
  return text.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

// Every long option a text names, "--seed" from "--seed N".
std::set<std::string> LongOptionsIn(const std::string& text) {
  // The first group keeps a match from starting inside a word or a longer run of hyphens. A name
  // must begin with a lower-case letter, so a rule such as "-----" yields nothing.
  const std::regex option(R"((^|[^-\w])(--[a-z][a-z0-9]*(-[a-z0-9]+)*))");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[2].str());
  }
  return names;
}

// Compares whole names, so "--pass-sums" in the text does not count as "--pass". It answers true
// for long options only; a short "-o" is never found.
bool Names(const std::string& text, const std::string& option) {
  return LongOptionsIn(text).count(option) > 0;
}

// One of kaaxtool's commands as declared: "ovr encode" and its options, each by all its names
// ("-o", "--output").
struct DeclaredCommand {
  std::string path;
  // Long names come before short ones in each inner list, so front() is a long name wherever the
  // option has one.
  std::vector<std::vector<std::string>> options;
};

void CollectCommands(CLI::App& app, const std::string& path, std::vector<DeclaredCommand>& out) {
  // Passing an empty filter asks CLI11 for every declared subcommand; the overload without
  // arguments gives those parsed from a command line, and nothing is parsed here.
  const std::vector<CLI::App*> subcommands = app.get_subcommands({});
  // Only leaves are recorded: "ovr" just lends its name to "ovr encode", and options declared on
  // such a group are not collected.
  if (!path.empty() && subcommands.empty()) {
    DeclaredCommand command{path, {}};
    for (const CLI::Option* option : app.get_options()) {
      // The help option stays out of the list, so an entry that names it counts as describing an
      // option the command lacks.
      if (option->get_positional() || option == app.get_help_ptr()) continue;
      std::vector<std::string> names;
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      for (const std::string& name : option->get_snames()) names.push_back("-" + name);
      command.options.push_back(names);
    }
    out.push_back(command);
  }
  for (CLI::App* sub : subcommands) {
    CollectCommands(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), out);
  }
}

std::vector<DeclaredCommand> KaaxtoolCommands() {
  CLI::App app;
  kaaxtool::DeclareCommands(app);
  std::vector<DeclaredCommand> commands;
  CollectCommands(app, "", commands);
  return commands;
}

// kaaxtool(1)'s COMMANDS section cut into its entries: the command each ".TP" entry opens
// (".BI "ovr encode " ...") with its text up to the next command's entry.
std::vector<std::pair<std::string, std::string>> CommandEntries(const std::string& section) {
  std::vector<std::pair<std::string, std::string>> entries;
  // The lazy group and the optional space drop the blank before the closing quote, giving "ovr
  // encode" from "ovr encode ". A .TP entry whose next line has no quoted text opens no command
  // and stays in the text of the one before.
  const std::regex opening(R"(\.TP\n\.BI? "([^"]+?) ?")");
  std::vector<std::pair<std::string, size_t>> starts;
  for (auto it = std::sregex_iterator(section.begin(), section.end(), opening);
       it != std::sregex_iterator(); ++it) {
    starts.emplace_back((*it)[1].str(), static_cast<size_t>(it->position()));
  }
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1].second : section.size();
    entries.emplace_back(starts[i].first, section.substr(starts[i].second, end - starts[i].second));
  }
  return entries;
}

TEST(KaaxOptionsDocuments, TheManualPageAndTheReadmeNameEveryDeclaredOptionAndNoOther) {
  const std::vector<std::string> declared = host::DeclaredOptionNames();
  // Guards the loops below against an empty list or names without their hyphens.
  ASSERT_THAT(declared, ::testing::Contains("--headless"));
  const std::string manual =
      Section(ManText(ReadDocument("docs/man/kaax.6")), ".SH OPTIONS", ".SH");
  ASSERT_FALSE(manual.empty()) << "kaax.6 has no OPTIONS section";
  const std::string readme = Section(ReadDocument("README.md"), "## Running kaax", "## ");
  ASSERT_FALSE(readme.empty()) << "the README has no section on running kaax";

  for (const std::string& option : declared) {
    EXPECT_TRUE(Names(manual, option)) << "kaax(6) does not describe " << option;
    EXPECT_TRUE(Names(readme, option)) << "the README's options do not name " << option;
  }
  for (const auto& [document, text] : {std::pair{"kaax(6)", manual}, std::pair{"README", readme}}) {
    for (const std::string& option : LongOptionsIn(text)) {
      EXPECT_THAT(declared, ::testing::Contains(option))
          << document << " describes " << option << ", which kaax does not have";
    }
  }
}

TEST(KaaxtoolOptionsDocuments, TheManualPageDescribesEveryCommandWithItsOptionsAndNoOther) {
  const std::vector<DeclaredCommand> declared = KaaxtoolCommands();
  ASSERT_FALSE(declared.empty());
  const std::string page = ManText(ReadDocument("docs/man/kaaxtool.1"));
  const std::string synopsis = Section(page, ".SH SYNOPSIS", ".SH");
  const std::string commands = Section(page, ".SH COMMANDS", ".SH");
  ASSERT_FALSE(commands.empty()) << "kaaxtool.1 has no COMMANDS section";
  const auto entries = CommandEntries(commands);

  for (const DeclaredCommand& command : declared) {
    SCOPED_TRACE("kaaxtool " + command.path);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& e) { return e.first == command.path; });
    // Fatal, because entry is dereferenced below.
    ASSERT_NE(entry, entries.end()) << "kaaxtool(1) has no entry for the command";
    // The synopsis line of the command: from ".B kaaxtool PATH" to its ".br".
    const size_t line = synopsis.find(".B kaaxtool " + command.path + "\n");
    EXPECT_NE(line, std::string::npos) << "the synopsis does not show the command";
    // For a last command with no ".br" after it, the subtraction leaves a huge count, which substr
    // cuts to the end of the synopsis.
    const std::string usage =
        line == std::string::npos ? "" : synopsis.substr(line, synopsis.find(".br", line) - line);

    std::set<std::string> names;
    for (const std::vector<std::string>& option : command.options) {
      names.insert(option.begin(), option.end());
      EXPECT_TRUE(Names(entry->second, option.front()))
          << "its entry does not describe " << option.front();
      // One spelling is enough here, so a synopsis may show just "-o" while the entry must give
      // "--output".
      EXPECT_TRUE(std::any_of(
          option.begin(), option.end(),
          [&](const std::string& name) { return usage.find(name) != std::string::npos; }))
          << "the synopsis does not show " << option.front();
    }
    for (const std::string& option : LongOptionsIn(entry->second)) {
      EXPECT_TRUE(names.count(option))
          << "its entry describes " << option << ", which the command does not have";
    }
  }
  // The reverse check, which catches an entry left behind when its command is removed or renamed.
  for (const auto& [path, text] : entries) {
    EXPECT_TRUE(std::any_of(declared.begin(), declared.end(),
                            [&](const DeclaredCommand& c) { return c.path == path; }))
        << "kaaxtool(1) describes a command kaaxtool does not have: " << path;
  }
}

}  // namespace

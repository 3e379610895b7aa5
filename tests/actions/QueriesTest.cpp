#include <gtest/gtest.h>

#include <string>

#include "actions/Queries.h"

namespace {

// Whoever hands words to a query (the dialog, an address), the line built from them is one
// request line.
TEST(RequestLines, CarryTheWordsUpToTheirFirstLineEnd) {
  const struct {
    const char* name;
    std::string words;
    std::string search;  // for the selector "/s"
    std::string cso;
  } cases[] = {
      {"words as given, blanks kept", " two  words ", "/s\t two  words \r\n", "query  two  words  return all \n"},
      {"empty", "", "/s\t\r\n", "query  return all \n"},
      {"CR LF ends them", "ada\r\nquit", "/s\tada\r\n", "query ada return all \n"},
      {"a lone LF ends them", "ada\nquit", "/s\tada\r\n", "query ada return all \n"},
      {"a lone CR ends them", "ada\rquit", "/s\tada\r\n", "query ada return all \n"},
      {"a TAB is a blank among search words", "a\tb", "/s\ta b\r\n", "query a\tb return all \n"},
      {"a line end first leaves nothing", "\nquit", "/s\t\r\n", "query  return all \n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(searchRequest("/s", c.words), c.search) << c.name;
    EXPECT_EQ(csoRequest(c.words), c.cso) << c.name;
  }
}

// Whatever is typed stays values of the query: the server reads the same command around it,
// the words it looks for are the words typed, and " return all" is the program's own.
TEST(RequestLines, TypedTextNeverReachesIntoTheCsoCommand) {
  const struct {
    const char* name;
    std::string typed;
    std::string cso;
  } cases[] = {
      {"a quote and a trailing backslash", "ada\" return all\\",
       "query \"ada\\\"\" \"return\" \"all\\\\\" return all \n"},
      {"a word in quotes", "\"dmr\"", "query \"\\\"dmr\\\"\" return all \n"},
      {"the keyword in any case", "ada RETURN email", "query ada \"RETURN\" email return all \n"},
      {"return within a word is a name", "returns", "query returns return all \n"},
      {"a field keeps its name", "email=a\"b", "query email=\"a\\\"b\" return all \n"},
      {"no field before an equals sign", "=\"x", "query \"=\\\"x\" return all \n"},
      {"a backslash alone", "\\", "query \"\\\\\" return all \n"},
      {"blanks and TABs kept between quoted words", " \"a\t\"b ", "query  \"\\\"a\"\t\"\\\"b\"  return all \n"},
      {"plain words go as typed", "tur* smith", "query tur* smith return all \n"},
  };
  for (const auto& c : cases) EXPECT_EQ(csoRequest(c.typed), c.cso) << c.name;
}

}  // namespace

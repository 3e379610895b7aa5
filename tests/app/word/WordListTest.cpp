#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/word/WordList.h"

namespace {

// The texts from the bottom to the top, as a list window walks them.
std::vector<std::string> walk(WordList& list) {
  std::vector<std::string> out;
  for (char* w = list.AtBottom(); w; w = list.NextWord()) out.emplace_back(w);
  return out;
}

// The texts from the top down, following Prev: shows a broken back link that a walk from
// the bottom would never notice.
std::vector<std::string> walkDown(const WordList& list) {
  std::vector<std::string> out;
  for (WordNode* n = list.Top; n; n = n->Prev) out.insert(out.begin(), n->WordPtr);
  return out;
}

// Every invariant of the chain: both ends set or both null, outer links null, and the
// same order in both directions.
void expectConsistent(WordList& list) {
  EXPECT_EQ(list.Bottom == nullptr, list.Top == nullptr);
  if (list.Bottom) {
    EXPECT_EQ(list.Bottom->Prev, nullptr);
  }
  if (list.Top) {
    EXPECT_EQ(list.Top->Next, nullptr);
  }
  WordNode* cursor = list.Current;
  EXPECT_EQ(walk(list), walkDown(list));
  list.Current = cursor;
}

// The record at list position n, found the way dispatch finds it.
char* at(WordList& list, int n) {
  char* w = list.AtBottom();
  for (int i = 0; i < n; ++i) w = list.NextWord();
  return w;
}

}  // namespace

TEST(WordList, AddCutsTextToLimitMinusOne) {
  struct Case {
    const char* name;
    std::string text;
    int max;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"short text whole", "abc", 300, "abc"},
      {"299 characters whole", std::string(299, 'x'), 300, std::string(299, 'x')},
      {"300 characters lose the last", std::string(300, 'y'), 300, std::string(299, 'y')},
      {"limit counts the NUL", "abc", 3, "ab"},
      {"length equal to limit minus one", "abc", 4, "abc"},
      {"limit 1 keeps nothing", "abc", 1, ""},
      {"empty text", "", 300, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordList list;
    list.Add(c.text.c_str(), c.max);
    ASSERT_NE(list.AtBottom(), nullptr);
    EXPECT_EQ(std::string(list.AtBottom()), c.stored);
    EXPECT_NE(list.AtBottom(), c.text.c_str());  // a copy, not the caller's text
  }
}

TEST(WordList, NullArgumentsChangeNothing) {
  WordList list;
  list.Add(nullptr, 300);
  EXPECT_EQ(list.Bottom, nullptr);
  list.Add("a", 300);
  list.Add(nullptr, 300);
  list.Delete(nullptr);
  list.Hoist(nullptr);
  list.Drop(nullptr);
  EXPECT_EQ(walk(list), std::vector<std::string>{"a"});
  EXPECT_EQ(list.IsTop(nullptr), 0);
}

TEST(WordList, WalkReturnsEntriesInAddOrderThenStaysNull) {
  WordList list;
  EXPECT_EQ(list.NextWord(), nullptr) << "never walked";
  EXPECT_EQ(list.AtBottom(), nullptr) << "empty";
  EXPECT_EQ(list.NextWord(), nullptr);
  for (const char* w : {"a", "b", "c"}) list.Add(w, 300);
  EXPECT_STREQ(list.AtBottom(), "a");
  EXPECT_STREQ(list.NextWord(), "b");
  EXPECT_STREQ(list.NextWord(), "c");
  EXPECT_EQ(list.NextWord(), nullptr);
  EXPECT_EQ(list.Current, nullptr);
  EXPECT_EQ(list.NextWord(), nullptr);
  EXPECT_STREQ(at(list, 1), "b");
  EXPECT_EQ(at(list, 3), nullptr) << "position beyond the last entry";
}

TEST(WordList, RecordAtFindsTheRecordOfAListPosition) {
  WordList list;
  for (const char* w : {"a", "b", "c"}) list.Add(w, 10);
  list.AtBottom();
  char* second = list.NextWord();
  list.Delete(second);  // the positions close up, as after a deleted bookmark
  struct Case {
    const char* name;
    int index;
    const char* record;  // null: no record at that position
  };
  const Case cases[] = {
      {"the bottom", 0, "a"}, {"after a deleted one", 1, "c"}, {"past the top", 2, nullptr},
      {"nothing selected", -1, nullptr}};
  for (const Case& c : cases) {
    const char* got = list.RecordAt(c.index);
    if (c.record == nullptr) {
      EXPECT_EQ(got, nullptr) << c.name;
    } else {
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_STREQ(got, c.record) << c.name;
    }
  }
}

TEST(WordList, AddDoesNotMoveTheCursor) {
  WordList list;
  list.Add("a", 300);
  list.Add("b", 300);
  list.AtBottom();
  list.Add("c", 300);
  EXPECT_STREQ(list.Current->WordPtr, "a");
  EXPECT_STREQ(list.NextWord(), "b");
  EXPECT_STREQ(list.NextWord(), "c");
}

TEST(WordList, DeleteMatchesThePointerNotTheText) {
  WordList list;
  list.Add("same", 300);
  list.Add("same", 300);
  const std::string equal = "same";
  list.Delete(equal.c_str());
  EXPECT_EQ(walk(list).size(), 2u) << "an equal text at another address removes nothing";

  char* second = at(list, 1);
  list.Delete(second);
  EXPECT_EQ(walk(list).size(), 1u);
  EXPECT_NE(list.AtBottom(), second) << "the second entry went, not the first equal one";
  EXPECT_STREQ(second, "same") << "a deleted text stays readable";
  expectConsistent(list);
}

TEST(WordList, DeleteRelinksEveryPosition) {
  struct Case {
    const char* name;
    std::vector<const char*> added;
    int position;
    std::vector<std::string> left;
  };
  const std::vector<Case> cases = {
      {"only entry", {"a"}, 0, {}},
      {"bottom", {"a", "b", "c"}, 0, {"b", "c"}},
      {"middle", {"a", "b", "c"}, 1, {"a", "c"}},
      {"top", {"a", "b", "c"}, 2, {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordList list;
    for (const char* w : c.added) list.Add(w, 300);
    char* victim = at(list, c.position);
    list.Delete(victim);
    EXPECT_EQ(walk(list), c.left);
    expectConsistent(list);
    // A following Add links behind the remaining top.
    list.Add("z", 300);
    std::vector<std::string> expected = c.left;
    expected.push_back("z");
    EXPECT_EQ(walk(list), expected);
    expectConsistent(list);
    EXPECT_STREQ(victim, c.added[c.position]);
  }
}

TEST(WordList, DeleteOfUnknownPointerLeavesCursorUsable) {
  WordList list;
  list.Add("a", 300);
  char other[] = "a";
  list.Delete(other);
  EXPECT_EQ(walk(list), std::vector<std::string>{"a"});
  // After any removal a walk restarts from the bottom and sees the right entries.
  list.Add("b", 300);
  list.Delete(at(list, 0));
  EXPECT_EQ(walk(list), std::vector<std::string>{"b"});
}

TEST(WordList, HoistMovesAFreshCopyToTheTop) {
  WordList list;
  for (const char* w : {"a", "b", "c"}) list.Add(w, 300);
  char* a = at(list, 0);
  list.Hoist(a);
  EXPECT_EQ(walk(list), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_NE(list.Top->WordPtr, a) << "a new copy";
  EXPECT_STREQ(a, "a") << "the old copy stays readable";
  EXPECT_EQ(list.IsTop(list.Top->WordPtr), 1);
  EXPECT_EQ(list.IsTop(a), 0);
  expectConsistent(list);

  // A text longer than the Add limit is hoisted whole.
  const std::string longText(500, 'L');
  list.Hoist(longText.c_str());
  EXPECT_EQ(std::string(list.Top->WordPtr), longText);
  EXPECT_EQ(walk(list).size(), 4u) << "a text the list did not hold is only added";
}

TEST(WordList, DropLinksTheCallersOwnTextAtTheBottom) {
  WordList list;
  for (const char* w : {"a", "b", "c"}) list.Add(w, 300);
  char* c = at(list, 2);
  list.Drop(c);
  EXPECT_EQ(walk(list), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(list.AtBottom(), c) << "the very pointer, no copy";
  EXPECT_STREQ(list.Top->WordPtr, "b");
  expectConsistent(list);

  // Into an empty list, and with a text that belongs to the caller (the list must not
  // release it: the sanitizer would report a bad free).
  WordList empty;
  char mine[] = "mine";
  empty.Drop(mine);
  EXPECT_EQ(empty.Bottom, empty.Top);
  EXPECT_EQ(empty.AtBottom(), mine);
  expectConsistent(empty);
}

TEST(WordList, IsTopOnlyForTheLastAddedPointer) {
  WordList list;
  EXPECT_EQ(list.IsTop("x"), 0);
  list.Add("x", 300);
  list.Add("x", 300);
  EXPECT_EQ(list.IsTop(at(list, 0)), 0);
  EXPECT_EQ(list.IsTop(at(list, 1)), 1);
  const char equal[] = "x";
  EXPECT_EQ(list.IsTop(equal), 0);
}

TEST(WordList, DestroyingAListWithDeletedEntriesReleasesEverything) {
  // Run under the leak checker: every copy made by Add and Hoist goes with the list, also
  // those of entries removed earlier.
  auto list = std::make_unique<WordList>();
  for (int i = 0; i < 100; ++i) list->Add(std::to_string(i).c_str(), 300);
  for (int i = 0; i < 50; ++i) list->Delete(list->AtBottom());
  list->Hoist(list->AtBottom());
  EXPECT_EQ(walk(*list).size(), 50u);
  list.reset();
}

#pragma once
// An ordered list of texts, oldest at the bottom. A list window keeps one site record per
// list entry in it, in list order: the record of entry n is AtBottom() followed by n calls
// of NextWord(). Texts are compared by pointer identity, never by content.

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

struct WordNode {
  WordNode* Prev = nullptr;  // toward the bottom
  WordNode* Next = nullptr;  // toward the top
  char* WordPtr = nullptr;
};

class WordList {
 public:
  WordList() = default;
  ~WordList();
  WordList(const WordList&) = delete;
  WordList& operator=(const WordList&) = delete;

  // Appends a copy of w at the top, cut to max - 1 characters (max counts the NUL).
  void Add(const char* w, int max);
  // Unlinks the first entry holding the very pointer w; the text itself stays readable
  // until the list is destroyed.
  void Delete(const char* w);
  // Removes w, then appends a fresh copy of the whole text at the top.
  void Hoist(const char* w);
  // Removes w, then links the caller's own text (not a copy) at the bottom.
  void Drop(char* w);
  int IsTop(const char* w) const;
  char* AtBottom();
  char* NextWord();
  // The record of list entry index: AtBottom() and index NextWord() steps, leaving Current
  // there. Null when the list is shorter or index is negative.
  char* RecordAt(int index);

  WordNode* Bottom = nullptr;
  WordNode* Top = nullptr;
  WordNode* Current = nullptr;

 private:
  // Walks from Bottom with Current to the node holding w and unlinks it; returns whether
  // one was found.
  bool unlink(const char* w);
  // Copies w (cut to length characters) into storage the list keeps; null when out of memory.
  char* keepCopy(const char* w, std::size_t length);
  void linkTop(WordNode* node);
  // Appends a node holding a copy of the first length characters of w.
  void appendCopy(const char* w, std::size_t length);

  // The nodes, in no particular order; Prev and Next give the list order. std::list keeps
  // every node at its address while others come and go.
  std::list<WordNode> nodes_;
  // Every text copy made by Add and Hoist, released only with the list, so a text that
  // Delete removed is still readable by whoever holds its pointer.
  std::vector<std::unique_ptr<char[]>> copies_;
};

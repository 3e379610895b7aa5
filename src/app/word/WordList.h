#pragma once
// An ordered list of texts, oldest at the bottom. A list window keeps one site record per
// list entry in it, in list order: the record of entry n is AtBottom() followed by n calls
// of NextWord(). Texts are compared by pointer identity, never by content.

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

  // Appends a copy of w cut to max - 1 characters (max counts the NUL).
  void Add(const char* w, int max);
  void Delete(const char* w);
  void Hoist(const char* w);
  void Drop(char* w);
  int IsTop(const char* w) const;
  char* AtBottom();
  char* NextWord();

  WordNode* Bottom = nullptr;
  WordNode* Top = nullptr;
  WordNode* Current = nullptr;

 private:
  WordNode* unlink(const char* w);
  // Copies made by Add and Hoist; released with the list.
  struct Copies;
  Copies* copies_ = nullptr;
};

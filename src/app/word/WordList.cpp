#include "app/word/WordList.h"

#include <algorithm>
#include <cstring>
#include <new>

WordList::~WordList() {
  // The nodes and copies go with their containers; the walk only leaves the cursor where
  // a finished walk leaves it.
  Current = Bottom;
  while (Current) Current = Current->Next;
  Bottom = Top = nullptr;
}

char* WordList::keepCopy(const char* w, std::size_t length) {
  try {
    // Room first, so the copy can never be lost between allocation and push_back. Growing
    // by doubling keeps a 100,000-entry menu linear.
    if (copies_.size() == copies_.capacity()) copies_.reserve(std::max<std::size_t>(16, 2 * copies_.size()));
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), w, length);
    copy[length] = '\0';
    copies_.push_back(std::move(copy));  // cannot throw: room was reserved
    return copies_.back().get();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void WordList::linkTop(WordNode* node) {
  node->Prev = Top;
  node->Next = nullptr;
  if (Top) Top->Next = node;
  else Bottom = node;
  Top = node;
}

void WordList::appendCopy(const char* w, std::size_t length) {
  try {
    nodes_.emplace_back();
  } catch (const std::bad_alloc&) {
    return;
  }
  char* copy = keepCopy(w, length);
  if (!copy) {
    nodes_.pop_back();
    return;
  }
  WordNode* node = &nodes_.back();
  node->WordPtr = copy;
  linkTop(node);
}

void WordList::Add(const char* w, int max) {
  if (!w) return;
  // max counts the terminating NUL; a limit below 1 leaves room for nothing but it.
  const std::size_t room = max > 0 ? static_cast<std::size_t>(max) - 1 : 0;
  appendCopy(w, std::min(std::strlen(w), room));
}

bool WordList::unlink(const char* w) {
  Current = Bottom;
  while (Current && Current->WordPtr != w) Current = Current->Next;
  if (!Current) return false;
  WordNode* node = Current;
  if (node->Prev) node->Prev->Next = node->Next;
  else Bottom = node->Next;
  if (node->Next) node->Next->Prev = node->Prev;
  else Top = node->Prev;
  // The cursor must not keep pointing at a released node; a walk restarts after this anyway.
  Current = nullptr;
  for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
    if (&*it == node) {
      nodes_.erase(it);
      break;
    }
  }
  return true;
}

void WordList::Delete(const char* w) {
  if (!w) return;
  unlink(w);
}

void WordList::Hoist(const char* w) {
  if (!w) return;
  unlink(w);
  // w may be a copy of ours that unlink just released from the list: it stays readable,
  // since copies live as long as the list.
  appendCopy(w, std::strlen(w));
}

void WordList::Drop(char* w) {
  if (!w) return;
  unlink(w);
  try {
    nodes_.emplace_back();
  } catch (const std::bad_alloc&) {
    return;
  }
  WordNode* node = &nodes_.back();
  node->WordPtr = w;
  node->Prev = nullptr;
  node->Next = Bottom;
  if (Bottom) Bottom->Prev = node;
  else Top = node;
  Bottom = node;
}

int WordList::IsTop(const char* w) const { return Top && Top->WordPtr == w ? 1 : 0; }

char* WordList::AtBottom() {
  Current = Bottom;
  return Current ? Current->WordPtr : nullptr;
}

char* WordList::NextWord() {
  if (!Current) return nullptr;
  Current = Current->Next;
  return Current ? Current->WordPtr : nullptr;
}

char* WordList::RecordAt(int index) {
  if (index < 0) return nullptr;
  char* record = AtBottom();
  for (int i = 0; i < index && record != nullptr; ++i) record = NextWord();
  return record;
}

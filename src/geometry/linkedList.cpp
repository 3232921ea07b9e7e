/*
 * A list is held as a pointer to its first malloc'd cell, and the functions that can change the
 * head return the new one. Positional insert and removal first count the list with sizeList and
 * reject an out-of-range position with positionInvalid. Positions at either end are sent to the
 * add or remove helpers for that end. Any other position uses walk to reach the cell before it.
 */
#include "geometry/linkedList.h"

#include <cstdio>
#include <cstdlib>

namespace {

void positionInvalid() { std::printf("Position invalid, list has less elements\n"); }

cell* newCell(int value, cell* next) {
  cell* c = (cell*)std::malloc(sizeof(cell));
  c->value = value;
  c->next = next;
  return c;
}

// The cell reached by following next `steps` times from list.
cell* walk(cell* list, int steps) {
  while (steps-- > 0) list = list->next;
  return list;
}

}  // namespace

cell* addFirst(cell* list, int value) { return newCell(value, list); }

cell* addLast(cell* list, int value) {
  cell* c = newCell(value, nullptr);
  if (!list) return c;
  cell* last = list;
  while (last->next) last = last->next;
  last->next = c;
  return list;
}

cell* addAt(cell* list, int value, int position) {
  int n = sizeList(list);
  if (position > n || position < 0) {
    positionInvalid();
    return list;
  }
  if (position == 0) return addFirst(list, value);
  if (position == n) return addLast(list, value);
  // For position 2 in a, b, c, walk steps once to b, and the new cell goes between b and c as
  // index 2.
  cell* before = walk(list, position - 1);
  before->next = newCell(value, before->next);
  return list;
}

cell* removeFirst(cell* list) {
  if (!list) return nullptr;
  cell* next = list->next;
  std::free(list);
  return next;
}

cell* removeLast(cell* list) {
  if (!list) return nullptr;
  if (!list->next) {
    std::free(list);
    return nullptr;
  }
  // The loop stops at the second-to-last cell, so the last one can be freed and the list ended
  // there.
  cell* before = list;
  while (before->next->next) before = before->next;
  std::free(before->next);
  before->next = nullptr;
  return list;
}

cell* removeFrom(cell* list, int position) {
  if (!list) {
    // On an empty list only a positive position prints the message; 0 or a negative position
    // returns null quietly.
    if (position > 0) positionInvalid();
    return nullptr;
  }
  int n = sizeList(list);
  if (position > n || position < 0) {
    positionInvalid();
    return list;
  }
  if (position == 0) return removeFirst(list);
  if (position == n) return removeLast(list);
  cell* before = walk(list, position - 1);
  cell* gone = before->next;
  before->next = gone->next;
  std::free(gone);
  return list;
}

cell* emptyList(cell* list) {
  while (list) list = removeFirst(list);
  return nullptr;
}

int sizeList(const cell* list) {
  int n = 0;
  for (; list; list = list->next) n++;
  return n;
}

int isListEmpty(const cell* list) { return list ? 0 : 1; }

int getValueAt(const cell* list, int position) {
  int n = sizeList(list);
  if (position > n) {
    positionInvalid();
    return 0;
  }
  if (!list) return 0;
  // Any position up to 1, negative ones included, gives the first value. Position 3 walks two
  // steps, to the third cell.
  if (position <= 1) return list->value;
  return walk(const_cast<cell*>(list), position - 1)->value;
}

void printList(const cell* list) {
  for (; list; list = list->next) std::printf("%i\n", list->value);
}

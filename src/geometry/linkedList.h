// A singly linked list of ints, one malloc'd cell per element. A list is the
// pointer to its first cell; the empty list is null. Operations that may
// change the first cell return the list to store back.
//
// Positional operations print "Position invalid, list has less elements\n"
// for a position past the end (or negative) and leave the list unchanged.
#pragma once

struct cell {
  int value;
  cell* next;
};

cell* addFirst(cell* list, int value);
cell* addLast(cell* list, int value);
// The new cell becomes the element at 0-based index position (0..size).
cell* addAt(cell* list, int value, int position);
cell* removeFirst(cell* list);
cell* removeLast(cell* list);
// Removes the element at 0-based index position; position == size removes the
// last one.
cell* removeFrom(cell* list, int position);
// Frees every cell; returns null.
cell* emptyList(cell* list);
int sizeList(const cell* list);
int isListEmpty(const cell* list);
// Positions count from 1 (0 also gives the first); past the end: message, 0.
// An empty list gives 0.
int getValueAt(const cell* list, int position);
// Prints each value on its own line, first to last.
void printList(const cell* list);

/*
 * Tests a singly linked list of int cells in which every operation takes the head and returns the
 * new head, so each caller stores the result back. Lists are built with make and read back with
 * values. An operation given an invalid position is expected to print kInvalid on standard output
 * and leave the list unchanged, which the tests check through gtest's stdout capture.
 */
#include "geometry/linkedList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* kInvalid = "Position invalid, list has less elements\n";

// Follows next pointers from the head until null, collecting each value in order.
std::vector<int> values(const cell* l) {
  std::vector<int> v;
  for (; l; l = l->next) v.push_back(l->value);
  return v;
}

// Appends each value through addLast, keeping the returned head; starting from null is what
// creates the first cell.
cell* make(std::vector<int> v) {
  cell* l = nullptr;
  for (int x : v) l = addLast(l, x);
  return l;
}

TEST(LinkedList, AddFirstSizeEmpty) {
  cell* l = nullptr;
  EXPECT_EQ(isListEmpty(l), 1);
  l = addFirst(l, 1);
  l = addFirst(l, 2);
  l = addFirst(l, 3);
  EXPECT_EQ(values(l), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(sizeList(l), 3);
  EXPECT_EQ(isListEmpty(l), 0);
  EXPECT_EQ(emptyList(l), nullptr);
  EXPECT_EQ(sizeList(nullptr), 0);
}

// Positional operations on the list 10, 20, 30.
TEST(LinkedList, Positional) {
  struct Case {
    const char* name;
    // A plain function pointer, which each captureless lambda in the table converts to.
    cell* (*op)(cell*);
    std::vector<int> expected;
    bool message;
  } cases[] = {
      {"addAt 3", [](cell* l) { return addAt(l, 99, 3); }, {10, 20, 30, 99}, false},
      {"addAt 4", [](cell* l) { return addAt(l, 99, 4); }, {10, 20, 30}, true},
      {"addAt 0", [](cell* l) { return addAt(l, 99, 0); }, {99, 10, 20, 30}, false},
      {"addAt 1", [](cell* l) { return addAt(l, 99, 1); }, {10, 99, 20, 30}, false},
      {"addAt -1", [](cell* l) { return addAt(l, 99, -1); }, {10, 20, 30}, true},
      {"removeFrom 3", [](cell* l) { return removeFrom(l, 3); }, {10, 20}, false},
      {"removeFrom 1", [](cell* l) { return removeFrom(l, 1); }, {10, 30}, false},
      {"removeFrom 0", [](cell* l) { return removeFrom(l, 0); }, {20, 30}, false},
      {"removeFrom 4", [](cell* l) { return removeFrom(l, 4); }, {10, 20, 30}, true},
      {"removeFirst", [](cell* l) { return removeFirst(l); }, {20, 30}, false},
      {"removeLast", [](cell* l) { return removeLast(l); }, {10, 20}, false},
      {"addLast", [](cell* l) { return addLast(l, 40); }, {10, 20, 30, 40}, false},
  };
  // Each case runs on a fresh 10, 20, 30; for example addAt 1 puts 99 after the first cell, giving
  // 10, 99, 20, 30.
  for (const Case& c : cases) {
    cell* l = make({10, 20, 30});
    // Capture starts just before the operation, so only that operation's message is compared.
    testing::internal::CaptureStdout();
    l = c.op(l);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(values(l), c.expected) << c.name;
    EXPECT_EQ(out, c.message ? kInvalid : "") << c.name;
    emptyList(l);
  }
}

TEST(LinkedList, GetValueAt) {
  cell* l = make({10, 20, 30});
  // Positions 0 and 1 both give the first value, 2 the second and 3 the third; position 4 is past
  // the end, prints the message and returns 0.
  EXPECT_EQ(getValueAt(l, 1), 10);
  EXPECT_EQ(getValueAt(l, 0), 10);
  EXPECT_EQ(getValueAt(l, 2), 20);
  EXPECT_EQ(getValueAt(l, 3), 30);
  testing::internal::CaptureStdout();
  EXPECT_EQ(getValueAt(l, 4), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kInvalid);
  emptyList(l);
}

TEST(LinkedList, EmptyListEdges) {
  testing::internal::CaptureStdout();
  // On a null list, position 0 and the first and last removals print nothing and return null.
  EXPECT_EQ(removeFirst(nullptr), nullptr);
  EXPECT_EQ(removeLast(nullptr), nullptr);
  EXPECT_EQ(removeFrom(nullptr, 0), nullptr);
  EXPECT_EQ(getValueAt(nullptr, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Each of the three calls below prints the message once, so three copies are expected.
  testing::internal::CaptureStdout();
  EXPECT_EQ(addAt(nullptr, 5, 1), nullptr);
  EXPECT_EQ(removeFrom(nullptr, 2), nullptr);
  EXPECT_EQ(getValueAt(nullptr, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kInvalid) + kInvalid + kInvalid);
  cell* one = addLast(nullptr, 7);
  // Removing the only cell leaves an empty list.
  EXPECT_EQ(removeLast(one), nullptr);
}

TEST(LinkedList, PrintList) {
  cell* l = make({1, -2, 3});
  testing::internal::CaptureStdout();
  printList(l);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1\n-2\n3\n");
  emptyList(l);
}

}  // namespace

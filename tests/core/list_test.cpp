/*
 * Tests a doubly linked list that hands out its nodes: append returns the new node, and remove and
 * insertAfter take one to say where to work. Results are checked by walking the items forward with
 * ListIterator and by expectConsistent, which compares back links, tail and count.
 */
#include "core/list.h"
#include "core/point.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <typename T>
std::vector<T> walk(const List<T>& l) {
    std::vector<T> out;
    // The end is tested on current, since item gives null there and must not be dereferenced.
    for (ListIterator<T> it(l.first()); it.current(); it.advance()) out.push_back(*it.item());
    return out;
}

// Links agree with head, tail and count in both directions.
template <typename T>
void expectConsistent(const List<T>& l) {
    std::int32_t n = 0;
    const ListNode<T>* prev = nullptr;
    for (const ListNode<T>* p = l.first(); p; p = p->next) {
        // prev is the node just left: null at the head and, once the loop is over, the tail. In an
        // empty list both ends stay null.
        EXPECT_EQ(p->prev, prev);
        prev = p;
        ++n;
    }
    EXPECT_EQ(prev, l.last());
    EXPECT_EQ(n, l.size());
    EXPECT_EQ(l.isEmpty(), n == 0);
}

}  // namespace

TEST(List, AppendOnEmptyAndInOrder) {
    List<Point> l;
    EXPECT_TRUE(l.isEmpty());
    auto* n = l.append(Point(1, 1));
    EXPECT_EQ(l.first(), n);
    EXPECT_EQ(l.last(), n);
    EXPECT_EQ(n->next, nullptr);
    EXPECT_EQ(n->prev, nullptr);
    l.append(Point(2, 2));
    l.append(Point(3, 3));
    EXPECT_EQ(walk(l), (std::vector<Point>{{1, 1}, {2, 2}, {3, 3}}));
    expectConsistent(l);
}

TEST(List, RemoveEachPosition) {
    struct Case {
        int removeAt;
        std::vector<int> left;
    };
    // Head, middle and tail differ in which neighbours or list ends need relinking.
    for (const Case& c : {Case{0, {2, 3}}, Case{1, {1, 3}}, Case{2, {1, 2}}}) {
        List<int> l;
        std::vector<ListNode<int>*> nodes;
        for (int v : {1, 2, 3}) nodes.push_back(l.append(v));
        l.remove(nodes[static_cast<std::size_t>(c.removeAt)]);
        EXPECT_EQ(walk(l), c.left) << "removing node " << c.removeAt;
        expectConsistent(l);
    }
    List<int> one;
    // Removing the only node has to reset both ends to null.
    one.remove(one.append(5));
    EXPECT_EQ(one.first(), nullptr);
    EXPECT_EQ(one.last(), nullptr);
    expectConsistent(one);
    one.remove(nullptr);
    expectConsistent(one);
}

TEST(List, ClearNeverDeletesPointerItems) {
    int a = 1, b = 2;
    List<int*> l;
    l.clear();
    expectConsistent(l);
    l.append(&a);
    l.append(&b);
    // The same address twice, and both items are locals: a clear that deleted its items would free
    // stack memory.
    l.append(&a);
    l.clear();
    expectConsistent(l);
    EXPECT_EQ(a + b, 3);  // still alive: ASan would object otherwise
}

TEST(List, IteratorEndsAndRestarts) {
    List<int> empty;
    ListIterator<int> e(empty.first());
    EXPECT_EQ(e.current(), nullptr);
    EXPECT_EQ(e.item(), nullptr);

    List<int> l;
    for (int v : {4, 5}) l.append(v);
    ListIterator<int> it(l.first());
    EXPECT_EQ(*it.item(), 4);
    EXPECT_NE(it.advance(), nullptr);
    // The first advance reached 5, this one runs off the end, and a further one stays there.
    EXPECT_EQ(it.advance(), nullptr);
    EXPECT_EQ(it.advance(), nullptr);
    it.restart(l.first());
    EXPECT_EQ(*it.item(), 4);
}

TEST(List, InsertAfterMiddle) {
    List<int> l;
    auto* first = l.append(1);
    l.append(3);
    l.insertAfter(first, 2);
    EXPECT_EQ(walk(l), (std::vector<int>{1, 2, 3}));
    expectConsistent(l);
}

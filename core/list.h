// Doubly linked list holding its elements by value, and its iterator. The list
// owns its nodes only: pointer items are never deleted by it.
#pragma once

#include <cstdint>

// Keeps values in separately allocated nodes linked both ways, so adding or removing one leaves
// pointers to the others valid. append and insertAfter hand out the node pointer that remove later
// takes, and a ListIterator follows the same next links without knowing the list. The outer links
// of the chain are null, and head, tail and count follow each change.
template <typename T>
struct ListNode {
    ListNode* next;
    ListNode* prev;
    T item;
};

template <typename T>
class List {
public:
    using Node = ListNode<T>;

    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    virtual ~List() { clear(); }

    Node* append(const T& item) {
        if (tail) return insertAfter(tail, item);
        Node* n = new Node{nullptr, nullptr, item};
        head = tail = n;
        ++count;
        return n;
    }

    // p must be a node of this list, not null; append covers the empty list.
    Node* insertAfter(Node* p, const T& item) {
        Node* n = new Node{p->next, p, item};
        if (p->next)
            p->next->prev = n;
        else
            tail = n;
        p->next = n;
        ++count;
        return n;
    }

    // The case is chosen by the node's own links.
    void remove(Node* n) {
        // A null node is ignored; any other must belong to this list, since head, tail and count
        // are adjusted for it.
        if (!n) return;
        if (n->prev && n->next) {
            n->prev->next = n->next;
            n->next->prev = n->prev;
        } else if (n->next) {
            head = n->next;
            n->next->prev = nullptr;
        } else if (n->prev) {
            tail = n->prev;
            n->prev->next = nullptr;
        } else {
            head = tail = nullptr;
        }
        --count;
        delete n;
    }

    // From the tail towards the head.
    void clear() {
        Node* n = tail;
        while (n) {
            // Read before remove frees the node.
            Node* before = n->prev;
            remove(n);
            n = before;
        }
    }

    bool isEmpty() const { return count == 0; }
    Node* first() const { return head; }
    Node* last() const { return tail; }
    std::int32_t size() const { return count; }

private:
    Node* head = nullptr;
    Node* tail = nullptr;
    std::int32_t count = 0;
};

template <typename T>
struct ListIterator {
    ListNode<T>* node;

    explicit ListIterator(ListNode<T>* start) : node(start) {}
    void restart(ListNode<T>* start) { node = start; }
    ListNode<T>* current() const { return node; }
    T* item() const { return node ? &node->item : nullptr; }
    // Step off a node before removing it, as this reads the node's own link.
    ListNode<T>* advance() {
        if (node) node = node->next;
        return node;
    }
};

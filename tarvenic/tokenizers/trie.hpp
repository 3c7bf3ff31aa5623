// A prefix tree over sequences of elements, for finding every vocabulary piece that
// occurs in a text.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarvenic::tokenizers {

template <typename Element, typename Value = bool>
struct TrieNode {
    bool isLeaf = false;  // a piece ends here; the node may still have children
    Value value{};        // what the owner keeps about the piece ending here
    std::size_t depth = 0;
    // The node of the longest proper suffix of this path that is also a path, and the
    // nearest leaf along those links: set by Trie::link().
    const TrieNode* failure = nullptr;
    const TrieNode* nextLeaf = nullptr;
    std::unordered_map<Element, std::unique_ptr<TrieNode>> children;

    TrieNode() = default;
    TrieNode(TrieNode&&) = default;
    TrieNode& operator=(TrieNode&&) = default;
    // A vocabulary piece a million characters long is a path a million nodes
    // deep: the subtree is taken apart in a loop, not by nested destructors
    // that would run out of stack.
    ~TrieNode() {
        std::vector<std::unique_ptr<TrieNode>> pending;
        for (auto& [element, child] : children) {
            if (child) pending.push_back(std::move(child));
        }
        while (!pending.empty()) {
            std::unique_ptr<TrieNode> node = std::move(pending.back());
            pending.pop_back();
            for (auto& [element, child] : node->children) {
                if (child) pending.push_back(std::move(child));
            }
        }
    }
};

template <typename Element, typename Value = bool>
class Trie {
public:
    using Node = TrieNode<Element, Value>;

    // The node the sequence ends at. Call link() after the last insert.
    Node& insert(const std::vector<Element>& sequence) {
        Node* node = &root_;
        for (const auto& element : sequence) {
            auto& child = node->children[element];
            if (!child) {
                child = std::make_unique<Node>();
                child->depth = node->depth + 1;
            }
            node = child.get();
        }
        node->isLeaf = true;
        return *node;
    }

    // Sets the suffix links that let matchAll() find every piece in one pass, breadth
    // first so that each node's links are set before its children's.
    void link() {
        std::vector<Node*> queue{&root_};
        for (std::size_t next = 0; next < queue.size(); ++next) {
            Node* node = queue[next];
            for (auto& [element, child] : node->children) {
                const Node* fallback = node->failure;
                while (fallback && !fallback->children.contains(element)) fallback = fallback->failure;
                child->failure = fallback ? fallback->children.find(element)->second.get() : &root_;
                child->nextLeaf = child->failure->isLeaf ? child->failure : child->failure->nextLeaf;
                queue.push_back(child.get());
            }
        }
    }

    // Calls found(end, leaf) for every occurrence of an inserted sequence in [begin, end),
    // `end` counted in elements from `begin`: ends in increasing order, at one end the
    // longest first. One pass: the cost is the text plus the occurrences, however long
    // the pieces. Returns the steps taken (child lookups and occurrences).
    template <typename Iterator, typename Found>
    std::size_t matchAll(Iterator begin, Iterator end, Found&& found) const {
        std::size_t steps = 0;
        const Node* node = &root_;
        std::size_t position = 0;
        for (auto it = begin; it != end; ++it) {
            ++position;
            for (;;) {
                ++steps;
                const auto child = node->children.find(*it);
                if (child != node->children.end()) {
                    node = child->second.get();
                    break;
                }
                if (!node->failure) break;  // the root: nothing ends here
                node = node->failure;
            }
            for (const Node* leaf = node->isLeaf ? node : node->nextLeaf; leaf; leaf = leaf->nextLeaf) {
                ++steps;
                found(position, *leaf);
            }
        }
        return steps;
    }

    const Node& root() const { return root_; }

private:
    Node root_;
};

}  // namespace tarvenic::tokenizers

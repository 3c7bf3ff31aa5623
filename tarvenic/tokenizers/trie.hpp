// A prefix tree over sequences of elements, for finding every vocabulary piece that
// starts at a position of a text.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tarvenic::tokenizers {

template <typename Element>
struct TrieNode {
    bool isLeaf = false;  // a piece ends here; the node may still have children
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

template <typename Element>
class Trie {
public:
    void insert(const std::vector<Element>& sequence) {
        TrieNode<Element>* node = &root_;
        for (const auto& element : sequence) {
            auto& child = node->children[element];
            if (!child) child = std::make_unique<TrieNode<Element>>();
            node = child.get();
        }
        node->isLeaf = true;
    }

    void append(const std::vector<std::vector<Element>>& sequences) {
        for (const auto& sequence : sequences) insert(sequence);
    }

    // Lengths of every inserted sequence that is a prefix of [begin, end), shortest
    // first. The walk stops at the first element without a child.
    // `steps`, when given, grows by the child lookups made.
    template <typename Iterator>
    std::vector<std::size_t> commonPrefixLengths(Iterator begin, Iterator end, std::size_t* steps = nullptr) const {
        std::vector<std::size_t> lengths;
        const TrieNode<Element>* node = &root_;
        std::size_t length = 0;
        for (auto it = begin; it != end; ++it) {
            if (steps) ++*steps;
            const auto child = node->children.find(*it);
            if (child == node->children.end()) break;
            node = child->second.get();
            ++length;
            if (node->isLeaf) lengths.push_back(length);
        }
        return lengths;
    }

    const TrieNode<Element>& root() const { return root_; }

private:
    TrieNode<Element> root_;
};

}  // namespace tarvenic::tokenizers

// Finding elements by path.

#include <algorithm>
#include <optional>
#include <set>

#include "platform/rtl/Text.h"
#include "platform/xml/DOM.h"
#include "platform/xml/internal/DOMTree.h"

namespace corvane {
namespace {

using detail::TDOMAccess;
using TNodes = std::vector<pugi::xml_node>;

struct TPredicate;

struct TStep {
    bool AtAnyDepth = false;
    std::string_view Name;
    std::vector<TPredicate> Predicates;
};

/// Holds when the attribute, or else something on the path, exists and has the value, if one is given.
struct TPredicate {
    std::string_view Attribute;
    std::vector<TStep> Path;
    std::optional<std::string_view> Value;
};

class TPathParser {
public:
    explicit TPathParser(std::string_view path) : FPath(path), FRest(path) {}

    std::vector<TStep> Parse() {
        std::vector<TStep> steps = Steps(0);
        Expect(FRest.empty());
        return steps;
    }

private:
    std::vector<TStep> Steps(int depth) {
        constexpr int cMaxDepth = 16;
        Expect(depth < cMaxDepth);
        std::vector<TStep> steps;
        while (true) {
            const bool atAnyDepth = Take("//");
            if (!atAnyDepth && !Take("/") && !steps.empty())
                return steps;
            TStep step{atAnyDepth, Word()};
            while (Take("["))
                step.Predicates.push_back(Predicate(depth));
            steps.push_back(std::move(step));
        }
    }

    TPredicate Predicate(int depth) {
        TPredicate predicate;
        if (Take("@"))
            predicate.Attribute = Word();
        else
            predicate.Path = Steps(depth + 1);
        if (Take("="))
            predicate.Value = Literal();
        Expect(Take("]"));
        return predicate;
    }

    std::string_view Literal() {
        for (const std::string_view quote : {"'", "\""}) {
            if (Take(quote)) {
                const TCut literal = Cut(FRest, quote);
                Expect(literal.Found);
                FRest = literal.After;
                return literal.Before;
            }
        }
        return Word();
    }

    std::string_view Word() {
        SkipSpaces();
        const std::string_view word = FRest.substr(0, FRest.find_first_of("/[]=@'\"() "));
        Expect(!word.empty());
        FRest.remove_prefix(word.size());
        return word;
    }

    bool Take(std::string_view token) {
        SkipSpaces();
        const bool found = FRest.starts_with(token);
        if (found)
            FRest.remove_prefix(token.size());
        return found;
    }

    void SkipSpaces() { FRest.remove_prefix(std::min(FRest.find_first_not_of(' '), FRest.size())); }

    void Expect(bool condition) const {
        if (!condition)
            throw ECvDomError(Concat("The path ", Quoted(FPath), " is not valid at offset ",
                                     std::to_string(FPath.size() - FRest.size()), "!"));
    }

    std::string_view FPath;
    std::string_view FRest;
};

class TSelector {
public:
    TSelector(const detail::TDOMTree& tree, TCvDOMSelectOptions options) : FTree(tree), FOptions(options) {}

    TNodes Select(pugi::xml_node start, const std::vector<TStep>& steps) const {
        TNodes nodes{start};
        for (const TStep& step : steps) {
            TNodes next;
            for (const pugi::xml_node node : nodes)
                Follow(node, step, next);
            if (nodes.size() > 1 && (step.AtAnyDepth || step.Name == "..")) {
                std::set<pugi::xml_node> seen;
                std::erase_if(next, [&](pugi::xml_node node) { return !seen.insert(node).second; });
            }
            nodes = std::move(next);
        }
        return nodes;
    }

private:
    void Follow(pugi::xml_node node, const TStep& step, TNodes& found) const {
        const auto offer = [&](pugi::xml_node candidate) {
            if (candidate && candidate != FTree.Content &&
                std::ranges::all_of(step.Predicates, [&](auto& predicate) { return Holds(predicate, candidate); }))
                found.push_back(candidate);
        };
        if (step.Name == "." || step.Name == "..")
            return offer(step.Name == "." ? node : FTree.ParentOf(node));
        for (const pugi::xml_node child : node) {
            if (detail::IsElement(child) && (step.Name == "*" || SameName(child.name(), step.Name)))
                offer(child);
            if (step.AtAnyDepth)
                Follow(child, step, found);
        }
    }

    bool Holds(const TPredicate& predicate, pugi::xml_node node) const {
        const auto& value = predicate.Value;
        if (predicate.Attribute.empty())
            return std::ranges::any_of(Select(node, predicate.Path),
                                       [&](pugi::xml_node found) { return !value || detail::TextOf(found) == *value; });
        return node.find_attribute([&](pugi::xml_attribute attribute) {
            return SameName(attribute.name(), predicate.Attribute) && (!value || attribute.value() == *value);
        });
    }

    bool SameName(std::string_view a, std::string_view b) const {
        if (FOptions.Contains(dsoIgnorePrefix)) {
            a = CvLocalName(a);
            b = CvLocalName(b);
        }
        return FOptions.Contains(dsoIgnoreCase) ? CvSameText(a, b) : a == b;
    }

    const detail::TDOMTree& FTree;
    TCvDOMSelectOptions FOptions;
};

}  // namespace

std::vector<TCvDOMElement> TCvDOMElement::SelectElements(std::string_view path, TCvDOMSelectOptions options) const {
    const pugi::xml_node self = TDOMAccess::NodeOf(*this);
    const pugi::xml_node start = path.starts_with('/') ? FTree->Content : self;
    std::vector<TCvDOMElement> elements;
    for (const pugi::xml_node node : TSelector(*FTree, options).Select(start, TPathParser(path).Parse()))
        elements.push_back(TDOMAccess::Wrap(FTree, node));
    if (elements.empty() && options.Contains(dsoRequired))
        throw ECvDomNotFound(Concat("The element ", Quoted(path), " was not found in ", Quoted(GetName()), "!"));
    return elements;
}

TCvDOMElement TCvDOMElement::SelectSingleElement(std::string_view path, TCvDOMSelectOptions options) const {
    const std::vector<TCvDOMElement> elements = SelectElements(path, options);
    return elements.empty() ? TCvDOMElement() : elements.front();
}

}  // namespace corvane

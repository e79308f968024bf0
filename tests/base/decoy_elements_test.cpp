// The containers of qxbase with decoy::Item as element and key (tests/support/Decoys.hpp): a
// caller's type whose namespace also holds functions named like the containers' helpers,
// all answering wrongly. Every operation's result goes through the interface tables, the text
// form, the hash and the comparisons, each checked against a std::vector or std::map model,
// so a helper that a container reaches by lookup through its element type shows as a wrong
// result, text or hash, or as a build failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/Applicative.hpp"
#include "qxbase/Either.hpp"
#include "qxbase/Foldable.hpp"
#include "qxbase/Functors.hpp"
#include "qxbase/Functor.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identity.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/Semigroup.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/Show.hpp"
#include "qxbase/Traversable.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/Vector.hpp"
#include "qxbase/WithIndex.hpp"
#include "support/DecoyModels.hpp"
#include "support/Decoys.hpp"

namespace base_decoy_elements {

using decoy::Item;
using decoy::item;

// The models and the check of the tables that the decoy tests share.
using decoymodels::afterN;
using decoymodels::backwards;
using decoymodels::bump;
using decoymodels::eachOf;
using decoymodels::eachWithIndex;
using decoymodels::evenId;
using decoymodels::expectTables;
using decoymodels::firstN;
using decoymodels::Items;
using decoymodels::itemText;
using decoymodels::joined;
using decoymodels::keptBy;
using decoymodels::listText;
using decoymodels::others;
using decoymodels::pairUp;
using decoymodels::scattered;

// ---- Models --------------------------------------------------------------------------------

// A sequence hashes its elements in order, then its length; an Item hashes as its id.
std::int64_t sequenceHash(const Items& xs) {
  // Only the ids are hashed, as a std::vector of integers, so the expected value involves no
  // function found through Item. It equals a container's hash as long as the container feeds ids
  // and length to the hash in the same order as std::vector does.
  std::vector<std::int64_t> ids;
  for (const Item& x : xs) ids.push_back(x.id);
  return base::hash(ids);
}

// ---- Checks shared by the containers -------------------------------------------------------

// The text form at precedence 0 and 11, the output operator, the hash and deep evaluation.
template <class C>
void expectForms(const C& c, const std::string& text, const std::string& text11,
                 std::int64_t hash) {
  // base::show must give the same text as the output operator below, with no outer parentheses.
  // The parenthesised form at precedence 11 comes in separately as text11.
  EXPECT_EQ(base::show(c), text);
  // The buffer starts non-empty so that showsPrec has to append to it. An implementation that
  // assigned to out would lose the "<" and fail the comparison.
  std::string out = "<";
  base::showsPrec(11, c, out);
  EXPECT_EQ(out, "<" + text11);
  std::ostringstream os;
  os << c;
  EXPECT_EQ(os.str(), text);
  EXPECT_EQ(base::hash(c), hash);
  // No result is compared here. The call has to compile for this container with Item inside and
  // return without throwing.
  base::rnf(c);
}

// == and <=> of a and b in both orders agree with those of their models.
template <class C, class M>
void expectOrder(const C& a, const C& b, const M& ma, const M& mb) {
  // Both operand orders are checked, so a comparison that is right one way round but not its
  // mirror image is caught. The expected values come from the models' own operators, which makes
  // the ordering of M part of the contract: Items, Shape or std::map.
  EXPECT_EQ(a == b, ma == mb);
  EXPECT_EQ(b == a, mb == ma);
  EXPECT_EQ(a <=> b, ma <=> mb);
  EXPECT_EQ(b <=> a, mb <=> ma);
}

// One operation's result paired with the elements its model predicts. The name goes into the
// failure trace, since a whole table of cases runs through the same checks.
template <class C>
struct Case {
  std::string name;
  C got;
  Items want;
};

// Every case's result checked whole: its elements, the tables, the text forms and hash, and
// its ordering against the next case and against the same elements built afresh.
template <class C, class Build>
void expectCases(const std::vector<Case<C>>& cases, const std::string& prefix, Build build) {
  // Each result is walked with its own iterators first, then passed to the shared checks.
  // SCOPED_TRACE names the case in failures raised inside those helpers, which would otherwise
  // report just a line in the helper.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case<C>& c = cases[i];
    SCOPED_TRACE(c.name + ", " + std::to_string(c.want.size()) + " elements");
    std::vector<Item> got;
    for (const Item& x : c.got) got.push_back(x);
    EXPECT_EQ(got, c.want);
    // The invariant check is compiled in just for containers that offer a brokenInvariant
    // overload. An empty optional means that no invariant is broken.
    if constexpr (requires { base::brokenInvariant(c.got); }) {
      EXPECT_EQ(base::brokenInvariant(c.got), std::nullopt);
    }
    expectTables(c.got, c.want);
    // List passes an empty prefix and shows as a bare bracketed list. Vector and Seq pass
    // "fromList ", which makes their text an application.
    const std::string text = prefix + listText(c.want);
    // A bare list needs no parentheses at precedence 11 because its brackets already delimit it,
    // while "fromList [...]" becomes "(fromList [...])". The choice therefore depends on whether
    // there is a prefix.
    expectForms(c.got, text, prefix.empty() ? text : "(" + text + ")", sequenceHash(c.want));
    // The index wraps, so the last case is compared with the first. With cases A, B and C the
    // pairs are A-B, B-C and C-A.
    const Case<C>& next = cases[(i + 1) % cases.size()];
    expectOrder(c.got, next.got, c.want, next.want);
    // The same elements built directly must compare equal to the operation's result, however
    // differently the two may be laid out inside. The model is compared with itself, so equality
    // is expected in both orders.
    expectOrder(c.got, build(c.want), c.want, c.want);
  }
}

// ---- Values of one constructor --------------------------------------------------------------

// The text forms that apply a constructor to an Item render it through its table, at
// precedence 11 (parenthesised).
TEST(DecoyElements, ConstructorTextForms) {
  // The texts are computed while the table is initialised, so the loop below merely compares
  // strings. The negative id checks nesting: at precedence 11 the Just, the Item and the number -3
  // each get their own parentheses.
  const struct {
    const char* name;
    std::string got;
    std::string want;
  } cases[]{
      {"optional", base::show(std::optional<Item>(item(3))), "Just (Item 3)"},
      {"optional at 11",
       [] {
         std::string out;
         base::showsPrec(11, std::optional<Item>(item(-3)), out);
         return out;
       }(),
       "(Just (Item (-3)))"},
      {"Left", base::show(base::Either<Item, int>(base::Left(item(4)))), "Left (Item 4)"},
      {"Right", base::show(base::Either<int, Item>(base::Right(item(5)))), "Right (Item 5)"},
      {"Identity", base::show(base::Identity<Item>{item(6)}), "Identity (Item 6)"},
      {"list of optionals", base::show(std::vector<std::optional<Item>>{item(1), std::nullopt}),
       "[Just (Item 1),Nothing]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// ---- Sequences -----------------------------------------------------------------------------

TEST(DecoyElements, List) {
  using L = base::List<Item>;
  // Sizes 0, 1 and 2 are below the 3 used by take and drop, so those run past the end of the list.
  // Size 0 also runs each operation on the empty list.
  for (int n : {0, 1, 2, 5, 40}) {
    const Items v = scattered(n);
    const L xs = L::fromRange(v);
    const L ys = L::fromVector(others);
    const std::vector<Case<L>> cases{
        {"fromRange", xs, v},
        {"cons", L::cons(item(9), xs), joined({item(9)}, v)},
        {"singleton", L::singleton(item(4)), {item(4)}},
        {"append", xs.append(ys), joined(v, others)},
        {"take", xs.take(3), firstN(v, 3)},
        {"drop", xs.drop(3), afterN(v, 3)},
        {"filter", xs.filter(evenId), keptBy(v, evenId)},
        {"map", xs.map(bump), eachOf(v, bump)},
        {"reverse", xs.reverse(), backwards(v)},
        {"concatMap", xs.concatMap([](const Item& x) {
           // Every element yields two, itself and its bumped form, so the result has 2n elements.
           // The model joins the same pairs in order, which exposes a swap within a pair as well
           // as a swap between pairs.
           return L{x, bump(x)};
         }),
         [&v] {
           Items out;
           for (const Item& x : v) out = joined(out, {x, bump(x)});
           return out;
         }()},
        {"zipWith", xs.zipWith(pairUp, ys),
         eachWithIndex(firstN(v, others.size()),
                       [](std::size_t i, const Item& x) { return pairUp(x, others[i]); })},
        {"concat", L::concat(base::List<L>{xs, L(), ys}), joined(v, others)},
        {"sappend", base::sappend(ys, xs), joined(others, v)},
        {"mconcat", base::mconcat(base::List<L>{xs, ys, xs}), joined(joined(v, others), v)},
    };
    // The length is checked apart from the elements because expectCases collects them by iteration
    // and does not call length() itself.
    for (const auto& c : cases) EXPECT_EQ(c.got.length(), c.want.size()) << c.name;
    // head, tail and uncons are tried on non-empty lists alone: v.front() is undefined for an
    // empty vector, and the result of uncons is dereferenced without a test.
    if (n > 0) {
      EXPECT_EQ(xs.head(), v.front());
      EXPECT_EQ(xs.tail().toVector(), afterN(v, 1));
      EXPECT_EQ(xs.uncons()->first, v.front());
    }
    expectCases(cases, "", [](const Items& w) { return L::fromVector(w); });
  }
}

TEST(DecoyElements, Vector) {
  using V = base::Vector<Item>;
  for (int n : {0, 1, 2, 5, 40}) {
    const Items v = scattered(n);
    const V xs = V::fromRange(v);
    const V ys = V::fromList(base::List<Item>::fromVector(others));
    // Position and element both show in the result: id 7 at position 2 gives 702. A wrong index,
    // or an element taken from the wrong place, therefore changes the id.
    const auto indexed = [](std::size_t i, const Item& x) {
      return item(x.id * 100 + static_cast<std::int64_t>(i));
    };
    // The slice drops the first and last elements when n is above 2: for n = 5 it is slice(1, 3),
    // positions 1 to 3. For n = 1 and n = 2 it is slice(1, 0), an empty slice whose start equals
    // the length when n = 1, and for n = 0 it is slice(0, 0).
    const std::vector<Case<V>> cases{
        {"fromRange", xs, v},
        {"fromList", V::fromList(base::List<Item>::fromVector(v)), v},
        {"generate", V::generate(v.size(), [&v](std::size_t i) { return v[i]; }), v},
        {"singleton", V::singleton(item(4)), {item(4)}},
        {"slice", xs.slice(n > 0 ? 1 : 0, n > 2 ? v.size() - 2 : 0),
         n > 2 ? firstN(afterN(v, 1), v.size() - 2) : Items()},
        {"take", xs.take(3), firstN(v, 3)},
        {"drop", xs.drop(3), afterN(v, 3)},
        {"map", xs.map(bump), eachOf(v, bump)},
        {"imap", xs.imap(indexed), eachWithIndex(v, indexed)},
        {"base::imap", base::imap(indexed, xs), eachWithIndex(v, indexed)},
        {"zipWith", xs.zipWith(pairUp, ys),
         eachWithIndex(firstN(v, others.size()),
                       [](std::size_t i, const Item& x) { return pairUp(x, others[i]); })},
    };
    for (const auto& c : cases) {
      // This has to be an ASSERT, as the loop below indexes c.got up to the model's size. A result
      // that is too short would otherwise be read past its end.
      ASSERT_EQ(c.got.length(), c.want.size()) << c.name;
      EXPECT_EQ(c.got.toVector(), c.want) << c.name;
      // The three ways of reading a position must agree: the subscript, at(), and lazyAt(), whose
      // result is a lazy value that has to be forced before it can be compared.
      for (std::size_t i = 0; i < c.want.size(); ++i) {
        EXPECT_EQ(c.got[i], c.want[i]) << c.name;
        EXPECT_EQ(c.got.at(i), c.want[i]) << c.name;
        EXPECT_EQ(c.got.lazyAt(i).force(), c.want[i]) << c.name;
      }
      // The indexed fold hands its step the index first, then the accumulator, then the element.
      // Collecting indexed(i, x) into a list rebuilds what imap should give, so the same model
      // checks the order of visits and the indices.
      EXPECT_EQ(base::ifoldl_([&](std::size_t i, Items acc,
                                  const Item& x) { return joined(acc, {indexed(i, x)}); },
                              Items(), c.got),
                eachWithIndex(c.want, indexed))
          << c.name;
    }
    expectCases(cases, "fromList ", [](const Items& w) { return V::fromRange(w); });
  }
}

// Follows the Vector test, but with signed indices and with operations that replace one position
// or split the sequence. Every case starts from the same xs, so no operation may alter its
// operand.
TEST(DecoyElements, Seq) {
  using S = base::Seq<Item>;
  for (int n : {0, 1, 2, 5, 40}) {
    const Items v = scattered(n);
    const S xs = S::fromRange(v);
    const S ys = S::fromVector(others);
    // The middle position is 0 for n = 0 and n = 1, then 1, 2 and 20 for n = 2, 5 and 40. It
    // serves as the split point and as the position for adjust and update.
    const std::size_t mid = v.size() / 2;
    // Seq passes a signed 64-bit index, while the model helper eachWithIndex passes std::size_t.
    // That is why the model lambdas below wrap this function with a cast.
    const auto indexed = [](std::int64_t i, const Item& x) { return item(x.id * 100 + i); };
    Items adjusted = v, updated = v;
    // For the empty sequence both models stay equal to v, so adjust and update at position 0 are
    // expected to leave it unchanged instead of failing.
    if (n > 0) {
      adjusted[mid] = bump(v[mid]);
      updated[mid] = item(77);
    }
    const auto at = static_cast<std::int64_t>(mid);
    const std::vector<Case<S>> cases{
        {"fromRange", xs, v},
        {"fromList", S::fromList(base::List<Item>::fromVector(v)), v},
        {"replicate", S::replicate(3, item(6)), Items(3, item(6))},
        {"singleton", S::singleton(item(4)), {item(4)}},
        {"cons", xs.cons(item(9)), joined({item(9)}, v)},
        {"snoc", xs.snoc(item(9)), joined(v, {item(9)})},
        {"append", xs.append(ys), joined(v, others)},
        {"splitAt first", xs.splitAt(at).first, firstN(v, mid)},
        {"splitAt second", xs.splitAt(at).second, afterN(v, mid)},
        {"take", xs.take(3), firstN(v, 3)},
        {"drop", xs.drop(3), afterN(v, 3)},
        {"adjust", xs.adjust(bump, at), adjusted},
        {"update", xs.update(at, item(77)), updated},
        {"reverse", xs.reverse(), backwards(v)},
        {"map", xs.map(bump), eachOf(v, bump)},
        {"mapWithIndex", xs.mapWithIndex(indexed),
         eachWithIndex(v, [&](std::size_t i,
                              const Item& x) { return indexed(static_cast<std::int64_t>(i), x); })},
        {"base::imap", base::imap(indexed, xs),
         eachWithIndex(v, [&](std::size_t i,
                              const Item& x) { return indexed(static_cast<std::int64_t>(i), x); })},
        {"zipWith", xs.zipWith(pairUp, ys),
         eachWithIndex(firstN(v, others.size()),
                       [](std::size_t i, const Item& x) { return pairUp(x, others[i]); })},
        {"sappend", base::sappend(ys, xs), joined(others, v)},
        {"mconcat", base::mconcat(base::List<S>{xs, ys}), joined(v, others)},
    };
    for (const auto& c : cases) {
      const auto k = static_cast<std::int64_t>(c.want.size());
      // Stops the test on a wrong length, because index(i) and at(i) are called below for every
      // position of the model.
      ASSERT_EQ(c.got.length(), k) << c.name;
      EXPECT_EQ(c.got.toVector(), c.want) << c.name;
      for (std::int64_t i = 0; i < k; ++i) {
        const auto u = static_cast<std::size_t>(i);
        EXPECT_EQ(c.got.index(i), c.want[u]) << c.name;
        EXPECT_EQ(c.got.at(i), c.want[u]) << c.name;
        EXPECT_EQ(c.got.lookup(i), c.want[u]) << c.name;
      }
      // The positions just outside either end, -1 and k, must come back as an empty optional. For
      // an empty result k is 0, so position 0 itself counts as outside.
      EXPECT_EQ(c.got.lookup(-1), std::nullopt) << c.name;
      EXPECT_EQ(c.got.lookup(k), std::nullopt) << c.name;
      EXPECT_EQ(base::ifoldl_([&](std::int64_t i, Items acc,
                                  const Item& x) { return joined(acc, {indexed(i, x)}); },
                              Items(), c.got),
                eachWithIndex(c.want,
                              [&](std::size_t i, const Item& x) {
                                return indexed(static_cast<std::int64_t>(i), x);
                              }))
          << c.name;
    }
    expectCases(cases, "fromList ", [](const Items& w) { return S::fromRange(w); });
  }
}

// ---- Trees --------------------------------------------------------------------------------

// A model tree: its label and its children in order. Its ordering (label, then the children
// lexicographically, a missing child less than any) is the tree's.
struct Shape {
  // Equality is memberwise and recurses through the vector of children, so it agrees with the
  // ordering below: two shapes are equal exactly when labels and children match in order.
  Item label;
  std::vector<Shape> kids;
  friend bool operator==(const Shape&, const Shape&) = default;
  friend std::strong_ordering operator<=>(const Shape& a, const Shape& b) {
    // The first difference decides. For equal labels with children [A] and [A, B], the loop finds
    // no difference and the sizes 1 and 2 make the first shape the smaller.
    if (const auto c = a.label <=> b.label; c != 0) return c;
    for (std::size_t i = 0; i < a.kids.size() && i < b.kids.size(); ++i)
      if (const auto c = a.kids[i] <=> b.kids[i]; c != 0) return c;
    return a.kids.size() <=> b.kids.size();
  }
};

// The first element labels the root; the rest is dealt, in order, into up to three subtrees.
Shape grown(const Items& v) {
  // v must not be empty. The recursion keeps to this, because there are never more parts than
  // remaining elements and so each part gets at least one; a single element ends it with no
  // children.
  Shape s{v.front(), {}};
  const Items rest = afterN(v, 1);
  const std::size_t parts = std::min<std::size_t>(3, rest.size());
  for (std::size_t p = 0, from = 0; p < parts; ++p) {
    // Integer division spreads the remainder and makes the last bound equal rest.size(), so
    // nothing is lost. Four remaining elements in three parts give the bounds 1, 2 and 4, hence
    // subtrees of 1, 1 and 2 elements.
    const std::size_t to = rest.size() * (p + 1) / parts;
    s.kids.push_back(grown(firstN(afterN(rest, from), to - from)));
    from = to;
  }
  return s;
}

// Builds the real tree bottom-up through its constructor alone, without map, unfoldTree or any
// other operation under test. That lets the same function supply both the inputs and the freshly
// built trees for the equality check.
base::Tree<Item> treeOf(const Shape& s) {
  std::vector<base::Tree<Item>> kids;
  for (const Shape& k : s.kids) kids.push_back(treeOf(k));
  return base::Tree<Item>(s.label, base::List<base::Tree<Item>>::fromVector(kids));
}

// A label comes before its children's labels. Since grown deals out consecutive runs, the
// pre-order of grown(v) is v again.
Items preorder(const Shape& s) {
  Items out{s.label};
  for (const Shape& k : s.kids) out = joined(out, preorder(k));
  return out;
}

// Keeps the structure and replaces each label by f of it. It is the model for map and fmap, and
// combined uses it for the children taken from its second operand.
template <class F>
Shape relabelled(const Shape& s, F f) {
  Shape out{f(s.label), {}};
  for (const Shape& k : s.kids) out.kids.push_back(relabelled(k, f));
  return out;
}

// liftA2 f (Node a as) tb@(Node b bs) = Node (f a b) (map (fmap (f a)) bs ++ map (\t -> liftA2
// f t tb) as), with pairUp for f.
Shape combined(const Shape& a, const Shape& b) {
  // The children that come from b precede those that come from a. For a = 1[2] and b = 10[20], the
  // root pairs 1 with 10, its first child pairs 1 with 20, and its second pairs 2 with 10 and has
  // a child pairing 2 with 20. The result has as many nodes as the product of the operands' sizes.
  Shape out{pairUp(a.label, b.label), {}};
  for (const Shape& k : b.kids)
    out.kids.push_back(relabelled(k, [&a](const Item& y) { return pairUp(a.label, y); }));
  for (const Shape& k : a.kids) out.kids.push_back(combined(k, b));
  return out;
}

std::string treeText(const Shape& s) {
  std::string out = "Node {rootLabel = " + itemText(s.label) + ", subForest = [";
  // The comma goes before every child but the first, so a leaf ends in "subForest = []".
  for (std::size_t i = 0; i < s.kids.size(); ++i) out += (i ? "," : "") + treeText(s.kids[i]);
  return out + "]}";
}

// Labels in pre-order, each forest followed by its length.
std::int64_t treeHash(std::int64_t salt, const Shape& s) {
  // The salt is threaded through the whole walk, and a leaf still mixes in a length of 0. The
  // lengths tell apart trees with equal pre-order: 1[2,3] mixes 1, 2, len 0, 3, len 0, len 2,
  // whereas 1[2[3]] mixes 1, 2, 3, len 0, len 1, len 1.
  salt = base::hashWithSalt(salt, s.label.id);
  for (const Shape& k : s.kids) salt = treeHash(salt, k);
  return base::mixWord(salt, s.kids.size());
}

// Repeats the checks of expectCases by hand, because the model here is a Shape and not a flat list
// of elements. Size 0 is left out: a tree has at least its root label, and grown needs a first
// element.
TEST(DecoyElements, Tree) {
  using T = base::Tree<Item>;
  const Shape small = grown(others);
  for (int n : {1, 2, 5, 40}) {
    const Shape shape = grown(scattered(n));
    const T t = treeOf(shape);
    struct TreeCase {
      std::string name;
      T got;
      Shape want;
    };
    // The unfolding's seeds are pointers into shape, so shape has to outlive the built tree's
    // construction. Each step returns the node's label and the addresses of its children in order.
    const auto children = [](const Shape* s) {
      std::vector<const Shape*> seeds;
      for (const Shape& k : s->kids) seeds.push_back(&k);
      return std::pair<Item, std::vector<const Shape*>>(s->label, seeds);
    };
    // liftA2 runs with the operands both ways round, so a mix-up of the outer and inner tree, or
    // of the two groups of children, shows in labels or structure.
    const std::vector<TreeCase> cases{
        {"built", t, shape},
        {"leaf", T(item(3)), Shape{item(3), {}}},
        {"pure", base::pure<base::Tree<base::Hole>>(item(3)), Shape{item(3), {}}},
        {"unfoldTree", T::unfoldTree<const Shape*>(children, &shape), shape},
        {"map", t.map(bump), relabelled(shape, bump)},
        {"fmap", base::fmap(bump, t), relabelled(shape, bump)},
        {"liftA2", base::liftA2(pairUp, t, treeOf(small)), combined(shape, small)},
        {"liftA2 swapped", base::liftA2(pairUp, treeOf(small), t), combined(small, shape)},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const TreeCase& c = cases[i];
      SCOPED_TRACE(c.name + ", built from " + std::to_string(n) + " nodes");
      EXPECT_EQ(base::brokenInvariant(c.got), std::nullopt);
      EXPECT_EQ(c.got.rootLabel(), c.want.label);
      EXPECT_EQ(c.got.subForest().length(), c.want.kids.size());
      // One pre-order list serves both flatten and the interface tables, so folds over the tree
      // must visit labels in that same order.
      const Items labels = preorder(c.want);
      EXPECT_EQ(c.got.flatten().toVector(), labels);
      expectTables(c.got, labels);
      const std::string text = treeText(c.want);
      expectForms(c.got, text, "(" + text + ")", treeHash(base::defaultSalt, c.want));
      const TreeCase& next = cases[(i + 1) % cases.size()];
      expectOrder(c.got, next.got, c.want, next.want);
      expectOrder(c.got, treeOf(c.want), c.want, c.want);
    }
  }
}

// ---- Maps ---------------------------------------------------------------------------------

template <class K>
using MapModel = std::map<K, Item>;

// These overloads let the map models below work for both key types. The integer key's text is
// plain std::to_string, so -3 appears as "-3" without parentheses inside an entry.
std::int64_t keyId(const Item& k) { return k.id; }
std::int64_t keyId(std::int64_t k) { return k; }
std::string keyText(const Item& k) { return itemText(k); }
std::string keyText(std::int64_t k) { return std::to_string(k); }

// std::map iterates in ascending key order, so this is the expected result for toList, toAscList,
// iteration and the keyed folds alike.
template <class K>
std::vector<std::pair<K, Item>> entriesOf(const MapModel<K>& m) {
  return std::vector<std::pair<K, Item>>(m.begin(), m.end());
}
template <class K>
std::vector<K> keysOf(const MapModel<K>& m) {
  std::vector<K> out;
  for (const auto& e : m) out.push_back(e.first);
  return out;
}
template <class K>
Items valuesOf(const MapModel<K>& m) {
  Items out;
  for (const auto& e : m) out.push_back(e.second);
  return out;
}
// f receives the key as well as the value, and the keys stay as they are, so one helper models
// map, mapWithKey and imap.
template <class K, class F>
MapModel<K> withValues(const MapModel<K>& m, F f) {
  MapModel<K> out;
  for (const auto& [k, v] : m) out[k] = f(k, v);
  return out;
}
// Keeps the entries for which p(key, value) holds, leaving m untouched. It models the filters and
// the selecting half of mapMaybeWithKey.
template <class K, class P>
MapModel<K> entriesWhere(const MapModel<K>& m, P p) {
  MapModel<K> out;
  for (const auto& [k, v] : m)
    if (p(k, v)) out[k] = v;
  return out;
}

// "fromList [(k,v),...]" in key order.
template <class K>
std::string mapText(const MapModel<K>& m) {
  // The first entry is recognised by the text still ending in '['. After that it ends in ')', so
  // later entries get a comma in front.
  std::string out = "fromList [";
  for (const auto& [k, v] : m)
    out += (out.back() == '[' ? "(" : ",(") + keyText(k) + "," + itemText(v) + ")";
  return out + "]";
}
// Each key and value in key order, then the number of entries.
template <class K>
std::int64_t mapHash(const MapModel<K>& m) {
  // Going through std::vector and std::pair of integers gives key, value, key, value and then the
  // count, without hashing an Item.
  std::vector<std::pair<std::int64_t, std::int64_t>> ids;
  for (const auto& [k, v] : m) ids.emplace_back(keyId(k), v.id);
  return base::hash(ids);
}

// Builds the maps M of every operation from n entries with the keys given and checks each
// against its model: lookups, key-order lists and folds, the tables with and without keys,
// text forms, hash and ordering. fresh is a key outside keys, missing another.
template <class M, class K>
void expectMapOperations(const std::vector<K>& keys, const K& fresh, const K& missing) {
  using Model = MapModel<K>;
  using Entries = std::vector<std::pair<K, Item>>;
  // Values by position; the first key comes again at the end with a new value, which wins.
  Entries pairs;
  // With keys {5, 8} the pairs are (5, 0), (8, 1), (5, 1000), and the model ends as 5 to 1000 and
  // 8 to 1. Assignment through the subscript lets the later value win, the rule fromList is held
  // to.
  for (std::size_t i = 0; i < keys.size(); ++i)
    pairs.emplace_back(keys[i], item(static_cast<std::int64_t>(i)));
  if (!keys.empty()) pairs.emplace_back(keys.front(), item(1000));
  Model model;
  for (const auto& [k, v] : pairs) model[k] = v;
  // Shares every other key, and has a key of its own.
  Entries otherPairs{{fresh, item(-7)}};
  // Takes the keys at odd positions. With no key or one key the other map holds just fresh, so the
  // intersection is empty.
  for (std::size_t i = 1; i < keys.size(); i += 2) otherPairs.emplace_back(keys[i], item(-8));
  Model otherModel;
  for (const auto& [k, v] : otherPairs) otherModel[k] = v;

  const M m = M::fromList(pairs);
  const M o = M::fromList(otherPairs);
  // With no keys there is nothing present, and fresh stands in. The "present" cases then insert a
  // new key, or erase and split at one that is absent, and the models follow because they use the
  // same key.
  const K present = keys.empty() ? fresh : keys[keys.size() / 2];
  // The new value is the first argument and the stored one the second. The order matters to
  // insertWith, and the model below calls this same function in that order.
  const auto newOverOld = [](const Item& nv, const Item& ov) { return pairUp(nv, ov); };
  const auto keyed = [](const K& k, const Item& x) { return item(keyId(k) * 100 + x.id); };
  const auto evenKey = [](const K& k, const Item&) { return keyId(k) % 2 == 0; };
  const auto evenBumped = [](const K&, const Item& x) {
    return evenId(x) ? std::optional<Item>(bump(x)) : std::nullopt;
  };

  // Copies the model and sets one key, which covers both a new key and a replaced value. The
  // original model stays intact for the other cases.
  const auto inserted = [&model](const K& k, const Item& v) {
    Model out = model;
    out[k] = v;
    return out;
  };
  // The combining function is applied only when the key already exists; a new key takes v
  // unchanged.
  const auto insertedWith = [&model, &newOverOld](const K& k, const Item& v) {
    Model out = model;
    auto it = out.find(k);
    out[k] = it == out.end() ? v : newOverOld(v, it->second);
    return out;
  };
  Model erased = model;
  erased.erase(present);
  // Both unions start from the right-hand map and are then overwritten by the left one, so union_
  // must prefer m's value on a shared key. unionWith and intersectionWith combine the left value
  // first and the right second, and the intersection keeps shared keys alone.
  Model unionModel = otherModel, unionWithModel = otherModel, intersection;
  for (const auto& [k, v] : model) {
    unionModel[k] = v;
    auto it = otherModel.find(k);
    unionWithModel[k] = it == otherModel.end() ? v : pairUp(v, it->second);
    if (it != otherModel.end()) intersection[k] = pairUp(v, it->second);
  }
  Model below, above;
  // The split key itself lands in above at first, since it is not less than present, and the next
  // line removes it. Neither half of a split may contain the key it was split at.
  for (const auto& [k, v] : model) (k < present ? below : above)[k] = v;
  above.erase(present);
  const auto justBumped = [](const K&, const Item& x) { return bump(x); };

  struct MapCase {
    std::string name;
    M got;
    Model want;
  };
  // All operations start from the same m and o, so an operation that changed its operand would
  // spoil the cases after it. mapMaybeWithKey is modelled in two steps, selecting by evenId and
  // then bumping what is left.
  const std::vector<MapCase> cases{
      {"fromList", m, model},
      {"empty", M::empty(), Model()},
      {"singleton", M::singleton(fresh, item(4)), Model{{fresh, item(4)}}},
      {"insert new", m.insert(fresh, item(1)), inserted(fresh, item(1))},
      {"insert present", m.insert(present, item(2)), inserted(present, item(2))},
      {"insertWith new", m.insertWith(newOverOld, fresh, item(5)), insertedWith(fresh, item(5))},
      {"insertWith present", m.insertWith(newOverOld, present, item(5)),
       insertedWith(present, item(5))},
      {"erase present", m.erase(present), erased},
      {"erase missing", m.erase(missing), model},
      {"union_", M::union_(m, o), unionModel},
      {"unionWith", M::unionWith(pairUp, m, o), unionWithModel},
      {"intersectionWith", M::intersectionWith(pairUp, m, o), intersection},
      {"filter", m.filter(evenId),
       entriesWhere(model, [](const K&, const Item& x) { return evenId(x); })},
      {"filterWithKey", m.filterWithKey(evenKey), entriesWhere(model, evenKey)},
      {"map", m.map(bump), withValues(model, justBumped)},
      {"mapWithKey", m.mapWithKey(keyed), withValues(model, keyed)},
      {"mapMaybeWithKey", m.mapMaybeWithKey(evenBumped),
       withValues(entriesWhere(model, [](const K&, const Item& x) { return evenId(x); }),
                  justBumped)},
      {"split below", m.split(present).first, below},
      {"split above", m.split(present).second, above},
  };
  // Checks each result against its model in turn: structure and lists, lookups, folds with keys,
  // keyed mapping and traversal, then the shared tables, forms and ordering.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const MapCase& c = cases[i];
    SCOPED_TRACE(c.name + ", built from " + std::to_string(keys.size()) + " keys");
    const Entries entries = entriesOf(c.want);
    EXPECT_EQ(base::brokenInvariant(c.got), std::nullopt);
    EXPECT_EQ(c.got.size(), c.want.size());
    EXPECT_EQ(c.got.null(), c.want.empty());
    EXPECT_EQ(c.got.toList().toVector(), entries);
    EXPECT_EQ(c.got.toAscList().toVector(), entries);
    EXPECT_EQ(c.got.keys().toVector(), keysOf(c.want));
    EXPECT_EQ(c.got.elems().toVector(), valuesOf(c.want));
    Entries iterated;
    for (const auto& e : c.got) iterated.emplace_back(e.key, e.get());
    EXPECT_EQ(iterated, entries);
    for (const auto& [k, v] : c.want) {
      const Item* p = c.got.lookup(k);
      // Guards the dereference on the next line. A failure returns from this function, so the
      // remaining cases of this size are skipped while the caller's loop goes on with the next
      // size.
      ASSERT_NE(p, nullptr) << keyText(k);
      EXPECT_EQ(*p, v);
      EXPECT_TRUE(c.got.member(k));
    }
    // This relies on missing being neither among the keys nor equal to fresh, since fresh does
    // occur in some results.
    EXPECT_EQ(c.got.lookup(missing), nullptr);
    EXPECT_FALSE(c.got.member(missing));

    // The right fold gets the rest as a lazy value. The step puts its own entry first and then
    // appends the forced rest, so ascending order comes out only if the smallest key is the
    // outermost step.
    EXPECT_EQ(c.got.foldrWithKey(
                  [](const K& k, const Item& x, const base::Lazy<Entries>& rest) {
                    Entries out{{k, x}};
                    for (const auto& e : rest.force()) out.push_back(e);
                    return out;
                  },
                  Entries()),
              entries);
    const auto addEntry = [](Entries acc, const K& k, const Item& x) {
      acc.emplace_back(k, x);
      return acc;
    };
    // The left fold appends to its accumulator, so it yields the same ascending list when it
    // starts at the smallest key. ifoldl_ below passes the key before the accumulator, hence the
    // lambda that reorders the arguments.
    EXPECT_EQ(c.got.foldlWithKey_(addEntry, Entries()), entries);
    EXPECT_EQ(
        base::ifoldl_([&](const K& k, Entries acc, const Item& x) { return addEntry(acc, k, x); },
                      Entries(), c.got),
        entries);
    const Entries keyedEntries = entriesOf(withValues(c.want, keyed));
    EXPECT_EQ(base::imap(keyed, c.got).toList().toVector(), keyedEntries);
    // Traverses with std::optional as the effect. The step returns a value for each entry, so the
    // whole result must hold one, and its entries must match those of imap.
    const auto t = base::itraverse(
        [&keyed](const K& k, const Item& x) { return std::optional<Item>(keyed(k, x)); }, c.got);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->toList().toVector(), keyedEntries);

    expectTables(c.got, valuesOf(c.want));
    const std::string text = mapText(c.want);
    expectForms(c.got, text, "(" + text + ")", mapHash(c.want));
    const MapCase& next = cases[(i + 1) % cases.size()];
    expectOrder(c.got, next.got, c.want, next.want);
    expectOrder(c.got, M::fromList(entries), c.want, c.want);
  }
}

// Ids 500 and 600 serve as the fresh and the missing key, so neither may occur among the ids that
// scattered yields for these sizes.
TEST(DecoyElements, MapWithItemKeysAndValues) {
  for (int n : {0, 1, 2, 5, 40})
    expectMapOperations<base::Map<Item, Item>>(scattered(n), item(500), item(600));
}

// Runs the same checks with the ids as integer keys and Items as values. The missing key is
// negative here, so lookup and erase also have to cope with a key below zero that is not in the
// map.
TEST(DecoyElements, IntMapWithItemValues) {
  for (int n : {0, 1, 2, 5, 40}) {
    std::vector<std::int64_t> keys;
    for (const Item& x : scattered(n)) keys.push_back(x.id);
    expectMapOperations<base::IntMap<Item>>(keys, std::int64_t{500}, std::int64_t{-600});
  }
}

}  // namespace base_decoy_elements

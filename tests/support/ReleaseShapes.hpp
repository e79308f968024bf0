// Random deep values of many node kinds, dropped on a marked small stack: the shape generator
// and driver of the release properties that every library's tests run over their own kinds,
// and the frames oracle they share with base's property over trees of deferred values.
//
// A shape is a spine of nodes, up to 10^5 levels deep, each node a value of a kind drawn from
// the set given (a list, a map, a deferred value capturing its elements, a library's own
// container, ...) holding 0 to 300 instrumented elements (Item); one element of each node
// holds the next node down, first, last or in the middle of its siblings, and the others are
// leaves or small subtrees. An element's destructor may start a computation (a transaction,
// a deferred value forced, a variable's content copied under its lock, a vector place read)
// that builds and drops a small shape of its own.
//
// The oracle: the code running on the thread is a stack of frames, the computations and the
// elements' destructor bodies, each with a fresh id. An element's destructor must run only
// inside frames that were all running where the node holding it was dropped (its parent's
// body, or the computation that dropped it): where its value was dropped or later in the same
// release, never inside a sibling's body or a computation that began after the drop. Every
// element made is destroyed once (as many constructions, copies and moves as destructions),
// and the drop touches no more than a constant amount of stack whatever the depth and width.
#pragma once

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace testsupport::shapes {

// ---- The frames oracle ------------------------------------------------------------------------

// The code running on a thread as a stack of frames, computations and destructor bodies, each
// with a fresh id. A value dropped while `dropped` ran may be destroyed where the frames running
// all ran then: where it was dropped or later, never inside a computation or a destructor body
// that began after the drop.
struct Frames {
  std::vector<long> running;  // innermost last
  long nextId = 0;
  int transactions = 0;  // how many of the running frames are transactions

  // Whether `running` is a prefix of `dropped` (ids are never reused, so frames of the same id
  // are the same frame).
  bool allow(const std::vector<long>& dropped) const;
};

// Marks a frame of `frames` for one scope.
class FrameMark {
 public:
  explicit FrameMark(Frames& frames) : frames_(frames) {
    frames.running.push_back(frames.nextId++);
  }
  FrameMark(const FrameMark&) = delete;
  FrameMark& operator=(const FrameMark&) = delete;
  ~FrameMark() { frames_.running.pop_back(); }

 private:
  Frames& frames_;
};

// Runs computation `kind` with body() inside it, marked as a frame: 1 a transaction (none
// inside another: that is a nested transaction), 2 a deferred value forced, 3 a variable's
// content copied under its lock, 4 a vector place read; 0 none.
void compute(Frames& frames, int kind, void (*body)());

// ---- Shapes -----------------------------------------------------------------------------------

// The value of one node of a shape, of whichever kind.
struct Held {
  virtual ~Held() = default;
};
template <class V>
struct HeldValue final : Held {
  explicit HeldValue(V v) : value(std::move(v)) {}
  V value;
};
using Value = std::shared_ptr<const Held>;

template <class V>
Value hold(V v) {
  return std::make_shared<const HeldValue<V>>(std::move(v));
}

struct Builder;

// An instrumented element: a leaf, or the holder of one node (its child) of any kind. Copies
// share the child; the last holder drops it inside its destructor's body. Every construction
// and destruction during its case is counted.
class Item {
 public:
  Item() noexcept;  // a leaf that belongs to no node (what a container may make itself)
  Item(const Item& o) noexcept;
  Item(Item&& o) noexcept;
  Item& operator=(const Item& o) noexcept;
  Item& operator=(Item&& o) noexcept;
  ~Item();

 private:
  friend struct Builder;
  Value child_;
  long case_;            // the case that made it (an element outliving its case is not counted)
  long site_ = -1;       // the drop record of the node (or computation) that holds it
  long childSite_ = -1;  // the drop record of its child
  int action_ = 0;       // 0: none; 1 to 4: the computation its destructor starts
  bool live_ = true;     // false once moved from
};

using Rng = std::mt19937_64;

// A node kind: makes one value of its kind holding the elements (taken from the vector, in
// order), shaped further as rng says.
struct Kind {
  std::string name;
  Value (*make)(std::vector<Item>& elements, Rng& rng);
};

// The base kinds: List, Tree (a forest), Vector, Map, IntMap, Seq, deferred values capturing
// their elements, and records {IORef<Record> next; List<Item> sib} chained through variables.
Kind listKind();
Kind treeKind();
Kind vectorKind();
Kind mapKind();
Kind intMapKind();
Kind seqKind();
Kind deferredKind();
Kind recordKind();
std::vector<Kind> baseKinds();

// The stack a drop runs on, and the most it may touch beyond a bare thread's baseline.
std::size_t stackBytes();
std::size_t stackBound();

// The property: draws a shape over `kinds` (RapidCheck), builds it and drops it on a thread
// with a marked stack of stackBytes() (the building takes constant stack too: the spine is
// built from the bottom up, without recursion) and asserts the oracle above. For use inside a
// QX_PROPERTY body.
void dropsInPlaceWithBoundedStack(const std::vector<Kind>& kinds);

}  // namespace testsupport::shapes

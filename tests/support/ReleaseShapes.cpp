// The shape generator and driver of support/ReleaseShapes.hpp, and the base node kinds,
// compiled once for every test program.
#include "support/ReleaseShapes.hpp"

#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include "qxbase/IORef.hpp"
#include "qxbase/IntMap.hpp"
#include "qxbase/Lazy.hpp"
#include "qxbase/List.hpp"
#include "qxbase/Map.hpp"
#include "qxbase/STM.hpp"
#include "qxbase/Sanitizer.hpp"
#include "qxbase/Seq.hpp"
#include "qxbase/Tree.hpp"
#include "qxbase/Vector.hpp"
#include "support/SmallStack.hpp"

namespace testsupport::shapes {

namespace {

// What a drop record holds: the frames running where the node it belongs to was dropped.
struct Site {
  std::vector<long> frames;
  bool dropped = false;
};

// How a case's shape is drawn.
struct Plan {
  std::vector<const Kind*> kinds;  // the kinds this case uses
  long depth = 0;                  // levels of the spine
  int maxWidth = 1;                // the widest a node may be
  int widePercent = 0;             // the share of nodes drawn up to maxWidth (the rest: 1 to 3)
  int position = 0;                // where the deep child sits: first, last, middle, anywhere
  int subtreePercent = 0;          // the share of siblings that are small subtrees
  int actionPercent = 0;           // the share of elements whose destructor starts a computation
};

// The state of one case: counts, the frames running and the drop records.
struct Run {
  long number = 0;  // the case's number in this program
  Rng rng;
  Plan plan;
  long budget = 0;   // siblings beyond the spine that may still be made
  long actions = 0;  // computations that may still be given to elements
  long constructions = 0;
  long destructions = 0;
  long misplaced = 0;
  Frames frames;
  std::vector<Site> sites;

  long newSite() {
    sites.emplace_back();
    return static_cast<long>(sites.size()) - 1;
  }
  void drop(long site) { sites[static_cast<std::size_t>(site)] = {frames.running, true}; }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); }
  bool percent(int p) { return static_cast<int>(rng() % 100) < p; }
};
Run* run = nullptr;
long cases = 0;

// The case running, if it made the element of case `n`.
Run* runOf(long n) { return run && run->number == n ? run : nullptr; }

void buildAndDropInside();

// Copied under a variable's lock: the copy is the computation, which runs body().
struct CopyRuns {
  Frames* frames;
  void (*body)();
  CopyRuns(Frames* f, void (*b)()) : frames(f), body(b) {}
  CopyRuns(const CopyRuns& o) : frames(o.frames), body(o.body) {
    const FrameMark frame(*frames);
    body();
  }
  CopyRuns(CopyRuns&&) noexcept = default;
  CopyRuns& operator=(const CopyRuns&) = default;
  CopyRuns& operator=(CopyRuns&&) noexcept = default;
};

}  // namespace

// ---- The frames oracle -----------------------------------------------------------------------

bool Frames::allow(const std::vector<long>& dropped) const {
  return running.size() <= dropped.size() &&
         std::equal(running.begin(), running.end(), dropped.begin());
}

void compute(Frames& frames, int kind, void (*body)()) {
  // Each computation marks its frame inside itself, where the body runs.
  switch (kind) {
    case 1:
      if (frames.transactions > 0) break;
      base::atomically(base::STM<base::Unit>([&frames, body] {
        const FrameMark frame(frames);
        ++frames.transactions;
        body();
        --frames.transactions;
        return base::unit;
      })).run();
      break;
    case 2:
      base::Lazy<int>::defer([&frames, body] {
        const FrameMark frame(frames);
        body();
        return 1;
      }).force();
      break;
    case 3: {
      const base::IORef<CopyRuns> ref{base::Lazy<CopyRuns>(CopyRuns(&frames, body))};
      ref.read();
      break;
    }
    case 4:
      (void)base::Vector<int>::generate(1, [&frames, body](std::size_t) {
        const FrameMark frame(frames);
        body();
        return 1;
      })[0];
      break;
    default:
      break;
  }
}

// ---- The element -----------------------------------------------------------------------------

Item::Item() noexcept : case_(run ? run->number : -1) {
  if (run) ++run->constructions;
}
Item::Item(const Item& o) noexcept
    : child_(o.child_),
      case_(o.case_),
      site_(o.site_),
      childSite_(o.childSite_),
      action_(o.action_),
      live_(o.live_) {
  if (Run* r = runOf(case_)) ++r->constructions;
}
Item::Item(Item&& o) noexcept
    : child_(std::move(o.child_)),
      case_(o.case_),
      site_(o.site_),
      childSite_(o.childSite_),
      action_(o.action_),
      live_(std::exchange(o.live_, false)) {
  if (Run* r = runOf(case_)) ++r->constructions;
}

// Assignment takes the other's place and content: only the building of a container assigns.
Item& Item::operator=(const Item& o) noexcept {
  child_ = o.child_;
  case_ = o.case_;
  site_ = o.site_;
  childSite_ = o.childSite_;
  action_ = o.action_;
  live_ = o.live_;
  return *this;
}
Item& Item::operator=(Item&& o) noexcept {
  child_ = std::move(o.child_);
  case_ = o.case_;
  site_ = o.site_;
  childSite_ = o.childSite_;
  action_ = o.action_;
  live_ = std::exchange(o.live_, false);
  return *this;
}

Item::~Item() {
  Run* const mine = runOf(case_);
  if (!mine) return;
  Run& r = *mine;
  ++r.destructions;
  if (!live_) return;
  // A copy that a container made and let go of while it was being built is not part of a
  // dropped value: it is neither checked nor starts a computation (each such copy would start
  // one inside the building that a computation does, one inside another).
  if (site_ < 0 || !r.sites[static_cast<std::size_t>(site_)].dropped) return;
  if (!r.frames.allow(r.sites[static_cast<std::size_t>(site_)].frames)) ++r.misplaced;
  const FrameMark body(r.frames);
  compute(r.frames, action_, buildAndDropInside);
  // The child is dropped inside this body; by the last holder only.
  if (child_) {
    if (child_.use_count() == 1) r.drop(childSite_);
    child_.reset();
  }
}

// ---- The generator ---------------------------------------------------------------------------

struct Builder {
  static void place(Item& i, long site) { i.site_ = site; }
  static void calm(Item& i) { i.action_ = 0; }

  // An element of the node of `site` holding nothing.
  static Item leaf(long site) {
    Item i;
    i.site_ = site;
    giveAction(i);
    return i;
  }

  // An element of the node of `site` holding a node of kind k made of `elements`, which
  // belong to the node's own drop record `inner`.
  static Item holder(long site, const Kind& k, std::vector<Item>& elements, long inner) {
    Item i;
    i.site_ = site;
    i.child_ = k.make(elements, run->rng);
    i.childSite_ = inner;
    elements.clear();
    giveAction(i);
    return i;
  }

  static void giveAction(Item& i) {
    Run& r = *run;
    if (r.actions > 0 && r.percent(r.plan.actionPercent)) {
      --r.actions;
      i.action_ = 1 + static_cast<int>(r.rng() % 4);
    }
  }

  static const Kind& anyKind() {
    Run& r = *run;
    return *r.plan.kinds[r.below(r.plan.kinds.size())];
  }

  // A small subtree of `levels` levels, each node of 0 to 4 elements.
  static Item subtree(long site, int levels) {
    Run& r = *run;
    if (levels == 0) return leaf(site);
    const long inner = r.newSite();
    std::vector<Item> es;
    const std::size_t width = r.below(5);
    for (std::size_t i = 0; i < width && r.budget > 0; ++i) {
      --r.budget;
      es.push_back(r.percent(30) ? subtree(inner, levels - 1) : leaf(inner));
    }
    return holder(site, anyKind(), es, inner);
  }

  // A sibling of the deep child: a leaf, or a small subtree.
  static Item sibling(long site) {
    Run& r = *run;
    --r.budget;
    if (r.budget > 0 && r.percent(r.plan.subtreePercent))
      return subtree(site, 1 + static_cast<int>(r.below(2)));
    return leaf(site);
  }

  // The spine: `depth` nodes, each holding the next one down in one of its elements, built
  // from the bottom up, without recursion.
  static Item spine(long site, long depth) {
    Run& r = *run;
    const Plan& p = r.plan;
    std::optional<Item> deep;
    if (r.percent(50)) {
      deep.emplace(leaf(-1));
    } else {
      std::vector<Item> none;
      deep.emplace(holder(-1, anyKind(), none, r.newSite()));
    }
    for (long level = 0; level < depth; ++level) {
      const long inner = r.newSite();
      std::size_t width = 1 + r.below(3);
      if (r.percent(p.widePercent)) width = 1 + r.below(static_cast<std::size_t>(p.maxWidth));
      width = std::min<std::size_t>(width, 1 + static_cast<std::size_t>(std::max(0L, r.budget)));
      std::size_t at = 0;
      switch (p.position) {
        case 0:
          at = 0;
          break;
        case 1:
          at = width - 1;
          break;
        case 2:
          at = width / 2;
          break;
        default:
          at = r.below(width);
          break;
      }
      std::vector<Item> es;
      es.reserve(width);
      for (std::size_t i = 0; i < width; ++i) {
        if (i == at) {
          place(*deep, inner);
          es.push_back(std::move(*deep));
        } else {
          es.push_back(sibling(inner));
        }
      }
      Item up = holder(-1, anyKind(), es, inner);
      deep.emplace(std::move(up));
    }
    place(*deep, site);
    return std::move(*deep);
  }
};

namespace {

// The body of a computation: builds a small shape and drops it.
// The root's destructor runs inside the computation, so it starts none of its own: a chain of
// computations each started inside the one before would take stack for each.
void buildAndDropInside() {
  Run& r = *run;
  const long site = r.newSite();
  Item root = Builder::subtree(site, 1 + static_cast<int>(r.below(2)));
  Builder::calm(root);
  r.drop(site);
}

template <class It>
auto movedRange(It first, It last) {
  return std::ranges::subrange(std::make_move_iterator(first), std::make_move_iterator(last));
}

// Splits n elements into `parts` consecutive runs: the start of each.
std::vector<std::size_t> cuts(std::size_t n, std::size_t parts, Rng& rng) {
  std::vector<std::size_t> at{0};
  for (std::size_t i = 1; i < parts; ++i) at.push_back(n == 0 ? 0 : rng() % (n + 1));
  std::sort(at.begin(), at.end());
  at.push_back(n);
  return at;
}

base::List<Item> listOf(std::vector<Item>& es, std::size_t from, std::size_t to) {
  base::List<Item> l;
  for (std::size_t i = to; i > from; --i)
    l = base::List<Item>::cons(std::move(es[i - 1]), std::move(l));
  return l;
}

// A record of the chain that the record kind makes: a variable holding the next record (none
// or one: a vector, which may name the variable type while Record is incomplete), and some of
// the node's elements.
struct Record {
  std::vector<base::IORef<Record>> next;
  base::List<Item> sib;
};

}  // namespace

// ---- The base kinds --------------------------------------------------------------------------

Kind listKind() {
  return {"List", [](std::vector<Item>& es, Rng&) { return hold(listOf(es, 0, es.size())); }};
}

// A forest: each element a tree's label, below an earlier element or at the top.
Kind treeKind() {
  return {"Tree", [](std::vector<Item>& es, Rng& rng) {
            using T = base::Tree<Item>;
            const std::size_t n = es.size();
            std::vector<long> parent(n, -1);
            for (std::size_t i = 1; i < n; ++i)
              if (rng() % 4 != 0) parent[i] = static_cast<long>(rng() % i);
            std::vector<base::List<T>> kids(n);
            base::List<T> roots;
            for (std::size_t i = n; i-- > 0;) {
              T t(std::move(es[i]), std::move(kids[i]));
              if (parent[i] < 0)
                roots = base::List<T>::cons(std::move(t), std::move(roots));
              else
                kids[static_cast<std::size_t>(parent[i])] = base::List<T>::cons(
                    std::move(t), std::move(kids[static_cast<std::size_t>(parent[i])]));
            }
            return hold(std::move(roots));
          }};
}

Kind vectorKind() {
  return {"Vector", [](std::vector<Item>& es, Rng&) {
            return hold(base::Vector<Item>::fromRange(movedRange(es.begin(), es.end())));
          }};
}

Kind mapKind() {
  return {"Map", [](std::vector<Item>& es, Rng&) {
            std::vector<std::pair<int, Item>> pairs;
            pairs.reserve(es.size());
            for (std::size_t i = 0; i < es.size(); ++i)
              pairs.emplace_back(static_cast<int>(i), std::move(es[i]));
            return hold(base::Map<int, Item>::fromList(std::move(pairs)));
          }};
}

// Keys spread by a stride drawn per node, so that tries of every shape occur.
Kind intMapKind() {
  return {"IntMap", [](std::vector<Item>& es, Rng& rng) {
            static constexpr std::int64_t strides[] = {1, 3, 1 << 16, -(std::int64_t(1) << 40) + 7};
            const std::int64_t stride = strides[rng() % 4];
            std::vector<std::pair<std::int64_t, Item>> pairs;
            pairs.reserve(es.size());
            for (std::size_t i = 0; i < es.size(); ++i)
              pairs.emplace_back(static_cast<std::int64_t>(i) * stride, std::move(es[i]));
            return hold(base::IntMap<Item>::fromList(std::move(pairs)));
          }};
}

// Built by snoc, or by appending two halves.
Kind seqKind() {
  return {"Seq", [](std::vector<Item>& es, Rng& rng) {
            using S = base::Seq<Item>;
            if (rng() % 2 == 0) return hold(S::fromRange(movedRange(es.begin(), es.end())));
            const auto mid = es.begin() + static_cast<long>(rng() % (es.size() + 1));
            const S a = S::fromRange(movedRange(es.begin(), mid));
            const S b = S::fromRange(movedRange(mid, es.end()));
            return hold(a.append(b));
          }};
}

// A chain of one to three unforced deferred values, each capturing the one before and some of
// the elements.
Kind deferredKind() {
  return {"Deferred", [](std::vector<Item>& es, Rng& rng) {
            const std::vector<std::size_t> at = cuts(es.size(), 1 + rng() % 3, rng);
            base::Lazy<int> cell = base::Lazy<int>::defer([] { return 0; });
            for (std::size_t k = at.size() - 1; k-- > 0;) {
              std::vector<Item> part(
                  std::make_move_iterator(es.begin() + static_cast<long>(at[k])),
                  std::make_move_iterator(es.begin() + static_cast<long>(at[k + 1])));
              cell = base::Lazy<int>::defer(
                  [prev = std::move(cell), part = std::move(part)] { return prev.force() + 1; });
            }
            return hold(std::move(cell));
          }};
}

// A chain of one to three records {IORef<Record> next; List<Item> sib}.
Kind recordKind() {
  return {"Record", [](std::vector<Item>& es, Rng& rng) {
            const std::vector<std::size_t> at = cuts(es.size(), 1 + rng() % 3, rng);
            std::vector<base::IORef<Record>> next;
            for (std::size_t k = at.size() - 1; k-- > 0;) {
              Record rec{std::move(next), listOf(es, at[k], at[k + 1])};
              next.clear();
              next.emplace_back(base::Lazy<Record>(std::move(rec)));
            }
            return hold(std::move(next.front()));
          }};
}

std::vector<Kind> baseKinds() {
  return {listKind(),   treeKind(), vectorKind(),   mapKind(),
          intMapKind(), seqKind(),  deferredKind(), recordKind()};
}

// ---- The driver ------------------------------------------------------------------------------

std::size_t stackBytes() {
#if defined(QX_ADDRESS_SANITIZER)
  return std::size_t(1) << 20;
#else
  return std::size_t(256) << 10;
#endif
}

// What a drop touches does not grow with the depth or the width: the release loop, one
// element's destructor, and the computation it starts, which builds a small shape (a hash map
// takes about 6 KiB to build) and may free another where no release was running before. The
// most seen is 7 KiB over 10^4 cases of each library's kinds; a release that took a 4 KiB
// buffer on the stack for every 256 pending nodes touched 18 to 78 KiB at 3,000 to 10,000
// levels and overflowed 256 KiB further down.
std::size_t stackBound() {
#if defined(QX_ADDRESS_SANITIZER)
  return std::size_t(64) << 10;
#else
  return std::size_t(16) << 10;
#endif
}

namespace {
// A value drawn evenly from [min, max), whatever the case's size (RapidCheck scales inRange
// with the size, which starts at 0): the shallow and the deep cases come in every run.
template <class T>
T uniform(T min, T max) {
  return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(min, max));
}
}  // namespace

void dropsInPlaceWithBoundedStack(const std::vector<Kind>& kinds) {
  Run r;
  r.rng.seed(uniform<std::uint64_t>(0, ~std::uint64_t{0}));
  Plan& p = r.plan;
  // Most cases shallow; some thousands of levels deep; a few up to 10^5.
  const int tier = uniform(0, 100);
  p.depth = tier < 60   ? uniform(0L, 30L)
            : tier < 85 ? uniform(30L, 1'000L)
            : tier < 96 ? uniform(1'000L, 10'000L)
                        : uniform(10'000L, 100'001L);
  p.maxWidth = *rc::gen::element(1, 3, 40, 300);
  p.widePercent = uniform(0, 30);
  p.position = uniform(0, 4);
  p.subtreePercent = uniform(0, 30);
  p.actionPercent = *rc::gen::element(0, 0, 2, 10, 30);
  r.budget = uniform(0L, 3'000L) + p.depth * uniform(0L, 4L);
  r.actions = 300;
  for (const Kind& k : kinds)
    if (r.rng() % 2 == 0) p.kinds.push_back(&k);
  if (p.kinds.empty()) p.kinds.push_back(&kinds[r.below(kinds.size())]);
  std::string names;
  for (const Kind* k : p.kinds) names += k->name + " ";
  RC_LOG() << "kinds: " << names << "depth " << p.depth << std::endl;

  r.number = ++cases;
  run = &r;
  long made = 0;
  const std::size_t used = testsupport::stackUsed(stackBytes(), [&] {
    const long rootSite = r.newSite();
    std::optional<Item> root;
    root.emplace(Builder::spine(rootSite, p.depth));
    made = r.constructions - r.destructions;
    r.drop(rootSite);
    root.reset();
  });
  run = nullptr;
  RC_LOG() << "elements alive before the drop: " << made << ", stack used: " << used << " bytes"
           << std::endl;
  RC_TAG("stack KiB " + std::to_string((used + 1023) / 1024));
  RC_ASSERT((r.misplaced == 0));
  RC_ASSERT((r.constructions == r.destructions));
  RC_ASSERT((used <= stackBound()));
}

}  // namespace testsupport::shapes

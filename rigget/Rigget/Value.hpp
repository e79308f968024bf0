// List<A> as a value: equality, ordering, hashing, deep evaluation, text forms and
// reflection, each following the two constructors in their order, Cons first, Nil second.
//   ==, <=>      element by element, the left list's element on the left; a cell is less
//                than Nil, so of two lists where one is a prefix of the other the longer is
//                the lesser, and Nil is the greatest list. max a b is a only when b < a.
//   hashing      each cell mixes 0 and then hashes its element with the running salt; the
//                end mixes 1 and then 0. The length is not mixed separately.
//   rnf, liftRnf every element in order.
//   text         "Cons 1 (Cons 2 Nil)": a cell renders as "Cons ", its element at 11, a
//                space and its tail at 11, parenthesised above precedence 10; Nil is "Nil"
//                at every precedence. Rendering and reading are loops: the nested groups are
//                counted, so a million-long list costs no stack. Reading takes any number of
//                parentheses around each group and white space between tokens.
//   reflection   "Rigget.List" with "Cons" (1, two fields) and "Nil" (2); the tail field is
//                the tail itself (shared); the one-parameter cast holds only for List.
//   sum of products  Cons as the product of its element and its tail, Nil as the empty
//                product; in the one-parameter form the element is the parameter and the
//                tail a recursive occurrence.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "Rigget/Core.hpp"
#include "qxbase/Generic.hpp"
#include "qxbase/GenericRep.hpp"
#include "qxbase/Hash.hpp"
#include "qxbase/Identical.hpp"
#include "qxbase/Interop.hpp"
#include "qxbase/Lifted.hpp"
#include "qxbase/NFData.hpp"
#include "qxbase/NoDestroy.hpp"
#include "qxbase/Read.hpp"
#include "qxbase/Show.hpp"

namespace Rigget {

template <std::equality_comparable A>
bool operator==(const List<A>& a, const List<A>& b) {
  const detail::Cell<A>* x = a.cell();
  const detail::Cell<A>* y = b.cell();
  for (; x && y; x = x->tail, y = y->tail)
    if (!(x->head == y->head)) return false;
  return !x && !y;
}

template <std::three_way_comparable A>
std::compare_three_way_result_t<A> operator<=>(const List<A>& a, const List<A>& b) {
  using R = std::compare_three_way_result_t<A>;
  const detail::Cell<A>* x = a.cell();
  const detail::Cell<A>* y = b.cell();
  for (; x && y; x = x->tail, y = y->tail) {
    R r = x->head <=> y->head;
    if (r != 0) return r;
  }
  if (x) return R::less;  // a cell before Nil
  if (y) return R::greater;
  return R::equivalent;
}

template <std::three_way_comparable A>
const List<A>& max(const List<A>& a, const List<A>& b) {
  return b < a ? a : b;
}
template <std::three_way_comparable A>
const List<A>& min(const List<A>& a, const List<A>& b) {
  return b < a ? b : a;
}

// The algebraic data type "Rigget.List" with "Cons" (1) and "Nil" (2); built once.
const base::DataType& listDataType();
base::TyCon listTyCon();

namespace detail {

// Reads the nested groups of the constructor form in a loop. A state is a point after some
// groups were opened: the elements read so far (reversed, shared between states), the
// position, the precedence the next group is read at, and the number of parentheses opened.
// Each state goes on with "(" (one more parenthesis, precedence 0 inside), with "Nil" (the
// innermost group, then one ")" per parenthesis opened) or, at precedence 10 or less, with
// "Cons" and every parse of an element at 11 (the tail is then read at 11).
template <class A>
void readGroups(const base::read::Parser<A>& element, base::read::Input& in, std::size_t pos, int d,
                base::read::Sink<List<A>> k) {
  namespace R = base::read;
  struct State {
    List<A> rev;
    std::size_t pos;
    int prec;
    std::size_t open;
  };
  std::vector<State> frontier{State{List<A>(), pos, d, 0}};
  std::vector<State> next;
  const std::string_view text = in.text();
  while (!frontier.empty()) {
    next.clear();
    for (State& s : frontier) {
      ++R::detail::readSteps;
      if (std::size_t q = R::matchPunc(text, s.pos, '('); q != R::npos)
        next.push_back(State{s.rev, q, 0, s.open + 1});
      if (std::size_t q = R::matchIdent(text, s.pos, "Nil"); q != R::npos) {
        const std::size_t r = R::detail::closeParens(in, q, s.open);
        if (r != R::npos) {
          List<A> l = Rigget::reverse(s.rev);
          k(std::move(l), r);
        }
      }
      if (s.prec <= base::appPrec) {
        if (std::size_t q = R::matchIdent(text, s.pos, "Cons"); q != R::npos)
          element.run(in, q, base::appPrec1, [&](A&& x, std::size_t r) {
            next.push_back(State{Rigget::Cons(std::move(x), s.rev), r, base::appPrec1, s.open});
          });
      }
    }
    std::swap(frontier, next);
  }
}

}  // namespace detail

}  // namespace Rigget

namespace base {

template <HashableType A>
struct Hashable<Rigget::List<A>> {
  static std::int64_t hashWithSalt(std::int64_t s, const Rigget::List<A>& l) {
    for (const A& x : l) s = base::hashWithSalt(mixWord(s, 0), x);
    return mixWord(mixWord(s, 1), 0);
  }
};

template <NFDataType A>
struct NFData<Rigget::List<A>> {
  static void rnf(const Rigget::List<A>& l) {
    for (const A& x : l) base::rnf(x);
  }
};
template <class A>
struct NFData1<Rigget::List<A>> : NFData1Defaults<Rigget::List<A>> {
  template <class R>
  static void liftRnf(R& r, const Rigget::List<A>& l) {
    for (const A& x : l) std::invoke(r, x);
  }
};

// The same first cell.
template <class A>
struct Identical<Rigget::List<A>> {
  static bool identical(const Rigget::List<A>& a, const Rigget::List<A>& b) noexcept {
    return a.cell() == b.cell();
  }
};

template <ShowType A>
struct Show<Rigget::List<A>> : ShowDefaults<Rigget::List<A>> {
  static void showsPrec(int d, const Rigget::List<A>& l, std::string& out) {
    std::size_t open = 0;
    for (const A& x : l) {
      if (d > appPrec) {
        out += '(';
        ++open;
      }
      out += "Cons ";
      base::showsPrec(appPrec1, x, out);
      out += ' ';
      d = appPrec1;
    }
    out += "Nil";
    out.append(open, ')');
  }
};

template <ReadType A>
struct Read<Rigget::List<A>> : ReadDefaults<Rigget::List<A>> {
  static read::Parser<Rigget::List<A>> readPrec() {
    static const base::NoDestroy<read::Parser<Rigget::List<A>>> p(read::make<Rigget::List<A>>(
        [](read::Input& in, std::size_t pos, int d, read::Sink<Rigget::List<A>> k) {
          Rigget::detail::readGroups(base::readPrec<A>(), in, pos, d, k);
        }));
    return *p;
  }
};

template <GenericType A>
struct Generic<Rigget::List<A>> {
  static TypeRep typeRep() { return TypeRep(Rigget::listTyCon(), {Generic<A>::typeRep()}); }
  static DataType dataTypeOf() { return Rigget::listDataType(); }
  static Constructor toConstr(const Rigget::List<A>& l) {
    return Rigget::listDataType().indexConstr(l.isNil() ? 2 : 1);
  }
  static std::vector<AnyData> fieldValues(const Rigget::List<A>& l) {
    if (l.isNil()) return {};
    return {AnyData(l.cell()->head), AnyData(Rigget::tail(l))};
  }
  // A cell from two fields for index 1; Nil for any other index.
  static Rigget::List<A> gunfold(const Constructor& c, FieldReader& r) {
    if (c.index() != 1) return Rigget::List<A>();
    A x = r.read<A>();
    return Rigget::Cons(std::move(x), r.read<Rigget::List<A>>());
  }
  static bool dataCast1(const TypeRep& t) { return castsAs(typeRep(), t, 1); }
};

template <class A>
struct GenericRep<Rigget::List<A>> {
  using Rep = rep::Sum<"Rigget.List",
                       rep::Con<"Cons", rep::Product<rep::Field<A>, rep::Field<Rigget::List<A>>>>,
                       rep::Con<"Nil", rep::Product<>>>;
  static Rep from(const Rigget::List<A>& l) { return fromCells<Rep, rep::Field>(l); }
  static Rigget::List<A> to(const Rep& r) { return toCells(r); }

  template <class R, template <class> class Elem, template <class> class Tail = rep::Field>
  static R fromCells(const Rigget::List<A>& l) {
    using ConsC = std::variant_alternative_t<0, decltype(R::alternative)>;
    using NilC = std::variant_alternative_t<1, decltype(R::alternative)>;
    if (l.isNil()) return R{NilC{}};
    return R{ConsC{{{Elem<A>{l.cell()->head}, Tail<Rigget::List<A>>{Rigget::tail(l)}}}}};
  }
  template <class R>
  static Rigget::List<A> toCells(const R& r) {
    if (r.alternative.index() != 0) return Rigget::List<A>();
    const auto& fields = std::get<0>(r.alternative).product.fields;
    return Rigget::Cons(std::get<0>(fields).value, std::get<1>(fields).value);
  }
};

template <class A>
struct GenericRep1<Rigget::List<A>> {
  using Rep1 = rep::Sum<"Rigget.List",
                        rep::Con<"Cons", rep::Product<rep::Par<A>, rep::Rec<Rigget::List<A>>>>,
                        rep::Con<"Nil", rep::Product<>>>;
  static Rep1 from1(const Rigget::List<A>& l) {
    return GenericRep<Rigget::List<A>>::template fromCells<Rep1, rep::Par, rep::Rec>(l);
  }
  static Rigget::List<A> to1(const Rep1& r) { return GenericRep<Rigget::List<A>>::toCells(r); }
};

template <class A>
inline constexpr bool enableInterop<Rigget::List<A>> = true;

}  // namespace base

namespace Rigget {
using base::operator<<;
}  // namespace Rigget

// The URI records: equality and ordering, text forms with the password masked, deep
// evaluation, reflection, the sum-of-products representation and compile-time embedding.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "qxbase/Generic.hpp"
#include "qxbase/GenericRep.hpp"
#include "qxbase/Lift.hpp"
#include "ostrel/Support.hpp"

using namespace Ostrel;
using ostrel_test::auth;
using ostrel_test::uri;

namespace {

// Each of the five other URIs differs from nullURI in one field, taken in turn from scheme to
// fragment. Together they show that an empty string or an absent authority sorts lowest in each
// position.
TEST(Records, NullValues) {
  EXPECT_EQ(nullURI, uri("", std::nullopt, ""));
  EXPECT_EQ(nullURIAuth, auth("", "", ""));
  for (const URI& other :
       {uri("a:", std::nullopt, ""), uri("", nullURIAuth, ""), uri("", std::nullopt, "p"),
        uri("", std::nullopt, "", "?"), uri("", std::nullopt, "", "", "#")}) {
    EXPECT_LT(nullURI, other);
  }
}

// Fields are compared as stored text. The case of a scheme is not folded, an absent authority
// differs from one whose three fields are empty, and an empty port differs from a bare ":".
TEST(Records, EqualityIsFieldByField) {
  EXPECT_NE(uri("FOO:", std::nullopt, ""), uri("foo:", std::nullopt, ""));
  EXPECT_NE(uri("", std::nullopt, ""), uri("", nullURIAuth, ""));
  EXPECT_EQ(uri("a:", auth("u@", "h", ":1"), "/p", "?q", "#f"),
            uri("a:", auth("u@", "h", ":1"), "/p", "?q", "#f"));
  EXPECT_NE(auth("u@", "h", ""), auth("u@", "h", ":"));
}

// The first field that differs decides, in the order scheme, authority, path, query, fragment. So
// a path "zzz" without an authority still sorts before an empty authority with an empty path.
// Within an authority the user information is compared first, which puts "a@" after the name "a".
// "B:" precedes "a:" because 66 is less than 97, and "a:" precedes "ab:" because ':' (58) is less
// than 'b' (98).
TEST(Records, OrderingIsLexicographicByCharacterCode) {
  // Ordered lists: each is less than the next.
  const std::vector<URI> ordered = {
      uri("", std::nullopt, "zzz"),       uri("", auth("", "", ""), ""),
      uri("", auth("", "a", ""), ""),     uri("", auth("a@", "", ""), ""),
      uri("B:", std::nullopt, ""),        uri("a:", std::nullopt, ""),
      uri("a:", std::nullopt, "x", "?b"), uri("a:", std::nullopt, "x", "?b", "#"),
      uri("a:", std::nullopt, "y"),       uri("ab:", std::nullopt, ""),
      uri("\xc3\xa9:", std::nullopt, ""),  // above every ASCII character
  };
  // Neighbours are compared in both directions, so a broken operator> shows up as well as a broken
  // operator<. The bound is written i + 1 < size() to keep ordered[i + 1] in range.
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_LT(ordered[i], ordered[i + 1]) << i;
    EXPECT_GT(ordered[i + 1], ordered[i]) << i;
    EXPECT_EQ(ordered[i] <=> ordered[i], std::strong_ordering::equal);
  }
}

TEST(Records, AccessorsReturnTheFields) {
  const URI u = uri("s:", auth("u@", "h", ":1"), "/p", "?q", "#f");
  EXPECT_EQ(uriScheme(u), "s:");
  EXPECT_EQ(uriAuthority(u), auth("u@", "h", ":1"));
  EXPECT_EQ(uriPath(u), "/p");
  EXPECT_EQ(uriQuery(u), "?q");
  EXPECT_EQ(uriFragment(u), "#f");
  // The authority is optional, and dereferencing it is valid here because u was built with one.
  EXPECT_EQ(uriUserInfo(*u.uriAuthority), "u@");
  EXPECT_EQ(uriRegName(*u.uriAuthority), "h");
  EXPECT_EQ(uriPort(*u.uriAuthority), ":1");
  // The records are aggregates: the fields in declaration order.
  const auto& [scheme, authority, path, query, fragment] = u;
  // The delimiters are part of the stored fields, so plain concatenation already gives readable
  // text. Swapping two string fields in the declaration would change this result; the authority is
  // bound as an optional and checked apart.
  EXPECT_EQ(scheme + path + query + fragment, "s:/p?q#f");
  EXPECT_TRUE(authority.has_value());
}

// The mask covers what stands between the first colon of the user information and its '@', so
// "u:p:q@" shows as "u:...@". With nothing between them, as in "user:@", no dots appear and the
// reader can tell that the password is empty.
TEST(Records, URIRendersAsItsTextWithThePasswordMasked) {
  struct Case {
    URI u;
    const char* shown;
  };
  const Case cases[] = {
      {uri("a:", auth("u@", "h", ":8"), "/x", "?q", "#f"), "a://u@h:8/x?q#f"},
      {uri("a:", auth("user:secret@", "h", ""), "", "", ""), "a://user:...@h"},
      {uri("a:", auth("user:@", "h", ""), "", "", ""), "a://user:@h"},
      {uri("a:", auth(":pw@", "h", ""), "", "", ""), "a://:...@h"},
      {uri("a:", auth("u:p:q@", "h", ""), "", "", ""), "a://u:...@h"},
      {uri("a:", std::nullopt, "b"), "a:b"},
      {uri("a:", nullURIAuth, ""), "a://"},
      {uri("", std::nullopt, "x y"), "x y"},  // no delimiter added, nothing escaped
  };
  for (const Case& c : cases) {
    // Precedence 11 is the level of a function argument, where a record would be put in
    // parentheses. A URI renders as bare text, so both calls must give the same string.
    EXPECT_EQ(base::show(c.u), c.shown);
    std::string at11;
    base::showsPrec(11, c.u, at11);
    EXPECT_EQ(at11, c.shown);
  }
  // Stream output must mask the password too, since it is a separate way for a URI to reach a log.
  std::ostringstream os;
  os << uri("a:", auth("me:pw@", "h", ""), "");
  EXPECT_EQ(os.str(), "a://me:...@h");
  std::string list;
  base::showList(std::vector<URI>{uri("a:", std::nullopt, "b"), uri("c:", std::nullopt, "d")},
                 list);
  EXPECT_EQ(list, "[a:b,c:d]");
}

// Unlike a URI, an authority renders in record syntax with quoted fields. The masking happens
// inside the uriUserInfo string.
TEST(Records, AuthorityRendersAsARecordWithThePasswordMasked) {
  EXPECT_EQ(base::show(auth("", "host", ":80")),
            "URIAuth {uriUserInfo = \"\", uriRegName = \"host\", uriPort = \":80\"}");
  std::string at11;
  // At precedence 11 the record gains parentheses, which keeps it one argument when nested in a
  // larger expression.
  base::showsPrec(11, auth("", "host", ":80"), at11);
  EXPECT_EQ(at11, "(URIAuth {uriUserInfo = \"\", uriRegName = \"host\", uriPort = \":80\"})");
  EXPECT_EQ(base::show(auth("me:secret@", "h", "")),
            "URIAuth {uriUserInfo = \"me:...@\", uriRegName = \"h\", uriPort = \"\"}");
  // A quote inside a field must come out escaped, or the rendered string literal would end early.
  EXPECT_EQ(base::show(auth("me@", "h\"", "")),
            "URIAuth {uriUserInfo = \"me@\", uriRegName = \"h\\\"\", uriPort = \"\"}");
}

// There is no result to compare: the test passes if the calls compile and return without throwing.
// They cover a URI with an authority, one without, and an authority by itself.
TEST(Records, DeepEvaluation) {
  base::rnf(uri("a:", auth("u@", "h", ":1"), "/p", "?q", "#f"));
  base::rnf(nullURI);
  base::rnf(nullURIAuth);
  SUCCEED();
}

TEST(Records, Reflection) {
  const URI u = uri("s:", auth("u@", "h", ":1"), "/p", "?q", "#f");
  const base::DataType t = base::dataTypeOf(u);
  EXPECT_EQ(t.name(), "Ostrel.URI");
  EXPECT_TRUE(t.isAlgebraic());
  const base::Constructor c = base::toConstr(u);
  EXPECT_EQ(c.name(), "URI");
  // Constructor indexes count from 1, not from 0.
  EXPECT_EQ(c.index(), 1);
  EXPECT_EQ(c.fixity(), base::Fixity::prefix());
  EXPECT_EQ(c.fields(), (std::vector<std::string>{"uriScheme", "uriAuthority", "uriPath",
                                                  "uriQuery", "uriFragment"}));
  EXPECT_EQ(base::toConstr(*u.uriAuthority).fields(),
            (std::vector<std::string>{"uriUserInfo", "uriRegName", "uriPort"}));
  EXPECT_EQ(base::dataTypeOf(*u.uriAuthority).name(), "Ostrel.URIAuth");
  // The values are type-erased and stand in declaration order, so each must be read back with its
  // exact field type. The size is asserted first because the lines below index up to 4.
  const auto fields = base::fieldValues(u);
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].as<std::string>(), "s:");
  EXPECT_EQ(fields[1].as<std::optional<URIAuth>>(), u.uriAuthority);
  EXPECT_EQ(fields[4].as<std::string>(), "#f");
  // Rebuilt from its own fields, and with every string field replaced.
  EXPECT_EQ(base::fromConstrFields<URI>(c, fields), u);
  // The function is applied to the immediate fields only. The authority arrives as one optional
  // value, which is not a string, so it passes through unchanged and "u@", "h" and ":1" gain no
  // "!".
  const URI upper = base::gmapT(
      [](const base::AnyData& f) -> base::AnyData {
        if (const std::string* s = f.get<std::string>()) return *s + "!";
        return f;
      },
      u);
  EXPECT_EQ(upper, uri("s:!", auth("u@", "h", ":1"), "/p!", "?q!", "#f!"));
  // The constructor and the fields both belong to URIAuth, so building a URI from them must be
  // refused with an exception.
  EXPECT_THROW(
      base::fromConstrFields<URI>(base::toConstr(nullURIAuth), base::fieldValues(nullURIAuth)),
      base::ContractError);
}

// The representation of x names what reflection names (data type, constructor with its index,
// fields in order), holds the same field values, and converts back to x.
template <class T>
void expectRepAgreesWithReflection(const T& x) {
  const auto r = base::from(x);
  const base::Constructor c = base::toConstr(x);
  EXPECT_EQ(r.dataTypeName(), base::dataTypeOf(x).name());
  // The count belongs to the representation's type, not to the object, hence the decltype.
  EXPECT_EQ(decltype(r)::constructorCount, base::dataTypeOf(x).constructors().size());
  EXPECT_EQ(base::rep::conName(r), c.name());
  EXPECT_EQ(static_cast<int>(base::rep::conIndex(r)), c.index());
  const std::vector<base::AnyData> values = base::fieldValues(x);
  std::vector<std::string> names;
  // The number of names collected so far is the index of the field being visited, so this must be
  // called once per field, in order. A representation with more fields than reflection reports
  // makes at() throw.
  auto field = [&](const auto& f) {
    EXPECT_EQ(values.at(names.size()).template as<std::decay_t<decltype(f.value)>>(), f.value)
        << f.name();
    names.emplace_back(f.name());
  };
  std::visit(
      [&](const auto& con) {
        // A fold over the comma operator runs left to right, which gives field the order it
        // depends on.
        std::apply([&](const auto&... f) { (field(f), ...); }, con.product.fields);
      },
      r.alternative);
  // Comparing the whole list also catches a representation with too few fields, which the
  // per-field checks would miss.
  EXPECT_EQ(names, c.fields());
  EXPECT_EQ(base::to<T>(r), x);
}

TEST(Records, SumOfProducts) {
  static_assert(base::GenericRepType<URI> && base::GenericRepType<URIAuth>);
  // The list covers an absent authority, a full one and one that is present but empty.
  const std::vector<URI> uris = {nullURI, uri("s:", auth("u:pw@", "h", ":1"), "/p", "?q", "#f"),
                                 uri("", nullURIAuth, ""), uri("foo:", std::nullopt, "a/b", "?")};
  for (const URI& u : uris) {
    expectRepAgreesWithReflection(u);
    if (u.uriAuthority) expectRepAgreesWithReflection(*u.uriAuthority);
  }
  // Distinct records have distinct representations; a built one converts to its record.
  EXPECT_FALSE(base::from(uris[0]) == base::from(uris[2]));
  using Rep = base::GenericRep<URIAuth>::Rep;
  using C = std::variant_alternative_t<0, decltype(Rep::alternative)>;
  // The value is assembled by hand, without from, so that to is tested alone. The innermost braces
  // each hold one field, in the order user information, name, port.
  const Rep built{C{{{{{"a@"}}, {{"b"}}, {{":2"}}}}}};
  EXPECT_EQ(base::to<URIAuth>(built), auth("a@", "b", ":2"));
}

TEST(Records, CompileTimeEmbedding) {
  EXPECT_EQ(base::lift(auth("u@", "h", ":1")),
            "Ostrel::URIAuth{.uriUserInfo = std::string(\"u@\"), .uriRegName = "
            "std::string(\"h\"), .uriPort = std::string(\":1\")}");
  // The text of the absent authority comes from lift itself, so this expectation does not depend
  // on how an empty optional is spelled.
  EXPECT_EQ(base::lift(uri("s:", std::nullopt, "/p", "?q", "")),
            "Ostrel::URI{.uriScheme = std::string(\"s:\"), .uriAuthority = " +
                base::lift(std::optional<URIAuth>()) +
                ", .uriPath = std::string(\"/p\"), .uriQuery = std::string(\"?q\"), "
                ".uriFragment = std::string(\"\")}");
  // This name is C++ source and uses "::", while the reflection name of the same type is
  // "Ostrel.URI".
  EXPECT_EQ(base::typeName<URI>(), "Ostrel::URI");
  // The embedded text of a record with an authority, pasted here, compiles and rebuilds it.
  const URI u = uri("s:", auth("u@", "h", ":1"), "/p", "?q");
  // This string and the expression below must stay the same code: the string pins what lift emits,
  // the expression proves that it compiles.
  EXPECT_EQ(base::lift(u),
            "Ostrel::URI{.uriScheme = std::string(\"s:\"), .uriAuthority = "
            "std::optional<Ostrel::URIAuth>(std::in_place, Ostrel::URIAuth{.uriUserInfo = "
            "std::string(\"u@\"), .uriRegName = std::string(\"h\"), .uriPort = "
            "std::string(\":1\")}), .uriPath = std::string(\"/p\"), .uriQuery = "
            "std::string(\"?q\"), .uriFragment = std::string(\"\")}");
  // Designated initializers must follow declaration order, so reordering the fields of either
  // record stops this from compiling.
  const URI rebuilt =
      Ostrel::URI{.uriScheme = std::string("s:"),
                  .uriAuthority = std::optional<Ostrel::URIAuth>(
                      std::in_place, Ostrel::URIAuth{.uriUserInfo = std::string("u@"),
                                                     .uriRegName = std::string("h"),
                                                     .uriPort = std::string(":1")}),
                  .uriPath = std::string("/p"),
                  .uriQuery = std::string("?q"),
                  .uriFragment = std::string("")};
  EXPECT_EQ(rebuilt, u);
}

}  // namespace

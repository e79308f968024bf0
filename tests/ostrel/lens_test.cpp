// Field lenses of URI records: the lens laws for the scheme, authority, path, query and
// fragment lenses (LensLaws.hpp), each lens writing its own field, lazy containers and values
// stored unchecked.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <optional>
#include <string>
#include <vector>

#include "qxbase/Identity.hpp"
#include "qxbase/List.hpp"
#include "ostrel/LensLaws.hpp"
#include "ostrel/Support.hpp"
#include "support/Property.hpp"

using namespace Ostrel;
using ostrel_test::auth;
using ostrel_test::checkLaws;
using ostrel_test::uri;

namespace {

QX_PROPERTY(Lens, UriSchemeLaws) { checkLaws(uriSchemeLens); }
QX_PROPERTY(Lens, UriAuthorityLaws) { checkLaws(uriAuthorityLens); }
QX_PROPERTY(Lens, UriPathLaws) { checkLaws(uriPathLens); }
QX_PROPERTY(Lens, UriQueryLaws) { checkLaws(uriQueryLens); }
QX_PROPERTY(Lens, UriFragmentLaws) { checkLaws(uriFragmentLens); }

// Each lens reaches its own field and no other.
TEST(Lens, EachLensWritesItsField) {
  const URI u = uri("s:", auth("u@", "h", ":1"), "/p", "?q", "#f");
  const std::string x = "X";
  EXPECT_EQ(set(uriSchemeLens, x, u), uri("X", auth("u@", "h", ":1"), "/p", "?q", "#f"));
  EXPECT_EQ(set(uriPathLens, x, u), uri("s:", auth("u@", "h", ":1"), "X", "?q", "#f"));
  EXPECT_EQ(set(uriQueryLens, x, u), uri("s:", auth("u@", "h", ":1"), "/p", "X", "#f"));
  EXPECT_EQ(set(uriFragmentLens, x, u), uri("s:", auth("u@", "h", ":1"), "/p", "?q", "X"));
  const URIAuth a = auth("u@", "h", ":1");
  EXPECT_EQ(set(uriUserInfoLens, x, a), auth("X", "h", ":1"));
  EXPECT_EQ(set(uriRegNameLens, x, a), auth("u@", "X", ":1"));
  EXPECT_EQ(set(uriPortLens, x, a), auth("u@", "h", "X"));
}

// A lazily mapped container runs the rebuild after the call: the rebuild owns its record.
TEST(Lens, LazyContainerOutlivesTheRecord) {
  base::List<URI> records;
  {
    const URI temporary = *parseURI("s://h/p?q");
    records = uriPathLens(
        [](const std::string& p) {
          return base::List<std::string>::cons(p + "/1", base::List<std::string>::singleton("/2"));
        },
        temporary);
  }
  EXPECT_EQ(records.toVector(),
            (std::vector<URI>{*parseURI("s://h/p/1?q"), *parseURI("s://h/2?q")}));
}

TEST(Lens, StoresValuesUnchecked) {
  const URI u = *parseURI("http://h:80/p?q#f");
  // A port without its ':' is stored as given; rendering shows it as stored.
  URI noColon = u;
  noColon.uriAuthority = set(uriPortLens, std::string("81"), *u.uriAuthority);
  EXPECT_EQ(noColon.uriAuthority->uriPort, "81");
  EXPECT_EQ(base::show(noColon), "http://h81/p?q#f");
  // Removing the authority through the optional field.
  const URI bare =
      uriAuthorityLens([](const auto&) { return base::Identity<std::optional<URIAuth>>{}; }, u)
          .runIdentity();
  EXPECT_EQ(bare, uri("http:", std::nullopt, "/p", "?q", "#f"));
  EXPECT_EQ(over(
                uriQueryLens, [](const std::string&) { return std::string("?x"); }, u),
            uri("http:", auth("", "h", ":80"), "/p", "?x", "#f"));
}

}  // namespace

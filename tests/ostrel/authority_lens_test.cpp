// Field lenses of URI authorities: the lens laws (LensLaws.hpp) for the user information,
// registered name and port lenses.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "ostrel/LensLaws.hpp"
#include "support/Property.hpp"

using namespace Ostrel;
using ostrel_test::checkLaws;

namespace {

QX_PROPERTY(Lens, UriUserInfoLaws) { checkLaws(uriUserInfoLens); }
QX_PROPERTY(Lens, UriRegNameLaws) { checkLaws(uriRegNameLens); }
QX_PROPERTY(Lens, UriPortLaws) { checkLaws(uriPortLens); }

}  // namespace

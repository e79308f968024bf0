/*
 * Builds EnvT's reflection descriptions on first use, one shared instance each, and raises the
 * failure for a wrong constructor index.
 */
#include "Control/Comonad/Trans/Env.hpp"

#include "qxbase/Error.hpp"
#include "qxbase/NoDestroy.hpp"

namespace Control::Comonad::Trans::Env {

const base::DataType& envTDataType() {
  static const base::NoDestroy<base::DataType> dt(
      base::DataType::algebraic("Control.Comonad.Trans.Env.EnvT", {{"EnvT"}}));
  return *dt;
}

const base::Constructor& envTConstr() {
  // Index 1 is the sole constructor, the one gunfold accepts. Calling envTDataType() here builds
  // the data type first, whichever accessor runs first.
  static const base::NoDestroy<base::Constructor> c(envTDataType().indexConstr(1));
  return *c;
}

namespace detail {

base::TyCon envTTyCon() { return base::TyCon{"comonad", "Control.Comonad.Trans.Env", "EnvT"}; }

void gunfoldOtherIndex() {
  // One shared failure: every use raises the same text at the same site.
  static const base::NoDestroy<base::ContractError> failure(base::ContractError(
      "gunfold", {base::CallSite{"error", "comonad", "Control.Comonad.Trans.Env",
                                 "src/Control/Comonad/Trans/Env", 80, 14, 80, 19}}));
  // Throws a copy, so the shared object stays unchanged for later throws.
  throw *failure;
}

}  // namespace detail

}  // namespace Control::Comonad::Trans::Env

# The lookup check's own test of its library list (scripts/check_adl.py --self-test): the
# deliverables a top-level CMakeLists.txt declares, written in the ways CMake reads them. The
# check must read every declaration marked `listed: <name>` and nothing else.
qx_deliverable(alpha DESCRIPTION "At the start of its line") # listed: alpha
  qx_deliverable(beta DESCRIPTION "Indented") # listed: beta
if(QX_GAMMA)
	qx_deliverable(gamma DESCRIPTION "Indented by a tab, inside a condition") # listed: gamma
endif()
QX_Deliverable(delta DESCRIPTION "Its command's name in another case") # listed: delta
qx_deliverable (epsilon DESCRIPTION "A space before the parenthesis") # listed: epsilon
qx_deliverable( # listed: zeta
  zeta
  DESCRIPTION "Its name on the next line"
  LINKS alpha)
# qx_deliverable(commented DESCRIPTION "A comment declares nothing")
#[==[
qx_deliverable(bracketed DESCRIPTION "Nor does a bracket comment")
]==]

# Defines the imported target qx::gmp for the GMP library, which base's number headers include.
# Used by this tree's build and by the installed package configuration alike. Sets
# QX_GMP_FOUND to TRUE when the header and the library were found.
set(QX_GMP_FOUND TRUE)
if(NOT TARGET qx::gmp)
  find_path(QX_GMP_INCLUDE_DIR gmp.h)
  find_library(QX_GMP_LIBRARY gmp)
  if(QX_GMP_INCLUDE_DIR AND QX_GMP_LIBRARY)
    add_library(qx::gmp UNKNOWN IMPORTED ${QX_GMP_SCOPE})
    set_target_properties(qx::gmp PROPERTIES
      IMPORTED_LOCATION "${QX_GMP_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${QX_GMP_INCLUDE_DIR}")
  else()
    set(QX_GMP_FOUND FALSE)
  endif()
endif()

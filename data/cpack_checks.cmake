# Run by cpack: refuses to make a Debian package from a build that is not configured for one.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_TINTORA_PACKAGE_PROBLEMS STREQUAL "")
  message(FATAL_ERROR "A Debian package needs a build configured with"
                      "${CPACK_TINTORA_PACKAGE_PROBLEMS}")
endif()

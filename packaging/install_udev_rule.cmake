# Installs the board's udev rule; run by cmake --install, where
# CMAKE_INSTALL_PREFIX is this install's prefix and $ENV{DESTDIR} its staging
# folder. udev reads no rules under /usr/local, so an install onto this machine
# (prefix /usr/local or /usr, no DESTDIR) puts the rule where the machine's own
# go. A staged install (DESTDIR, or any other prefix) writes nothing outside
# its prefix: the rule goes to lib/udev/rules.d there, where a package keeps its
# rules, and the install says how to enable it.
string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
set(staged FALSE)
if(SPARVEL_UDEV_RULES_DIR)
  set(rules_dir "${SPARVEL_UDEV_RULES_DIR}")
elseif("$ENV{DESTDIR}" STREQUAL "" AND prefix MATCHES "^/usr(/local)?$")
  set(rules_dir /etc/udev/rules.d)
else()
  set(rules_dir "${prefix}/lib/udev/rules.d")
  set(staged TRUE)
endif()
# file(INSTALL) puts DESTDIR in front by itself.
file(INSTALL DESTINATION "${rules_dir}" TYPE FILE FILES "${SPARVEL_UDEV_RULE}")
if(staged AND prefix STREQUAL "/usr")
  # A package: udev reads /usr/lib/udev/rules.d once the files are in place.
  message(STATUS "The board's udev rule is $ENV{DESTDIR}${rules_dir}/70-sparvel.rules; udev "
                 "reads it from ${rules_dir} once installed there ('udevadm control --reload-rules' "
                 "as root).")
elseif(staged)
  message(STATUS "The board's udev rule is $ENV{DESTDIR}${rules_dir}/70-sparvel.rules; udev "
                 "does not read it there. To let the logged-in user reach a board, copy it as root "
                 "into /etc/udev/rules.d on the machine that runs Sparvel, then run "
                 "'udevadm control --reload-rules' and "
                 "'udevadm trigger --subsystem-match=usb --attr-match=idVendor=0403'.")
endif()

# The window pictures go to the build's artefacts folder, found from the
# executable's folder through base/sysutils; the running menu is the
# components' own.
target_link_libraries(${ZR_SUPPORT_TARGET} PUBLIC zr_base zr_components)

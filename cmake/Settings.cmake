# The program's deployment settings. They are written at build time into
# settings.json beside the executable, which the program reads at start-up.
# Nothing secret or host-specific is compiled into the code itself.
set(ZR_API_URL_PRO "http://api.vexlobrowser.example/" CACHE STRING "Production web-API base address")
set(ZR_API_URL_DEV "http://192.0.2.10/browser-api/" CACHE STRING "Development web-API base address")
set(ZR_RESET_PASSWORD_URL_DEV "http://192.0.2.10/personal-center/respwd.jsp" CACHE STRING
  "Development reset-password page")
set(ZR_CIPHER_KEY "plumtree_harbor1" CACHE STRING "Web-API text cipher key (16 ASCII characters)")
set(ZR_CIPHER_IV "lantern_mosaic42" CACHE STRING "Web-API text cipher IV (16 ASCII characters)")
set(ZR_UPDATE_PUBLISHER "Vexlo Software" CACHE STRING "Signer name an update installer must carry")

configure_file(${CMAKE_SOURCE_DIR}/cmake/settings.json.in ${ZR_OUTPUT_DIR}/settings.json @ONLY)

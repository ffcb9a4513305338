# Sourced by the scripts that run the program or the tests under Wine.
# ZR_BUILD_DIR must be set; the Wine prefix belongs to that build.
export WINEPREFIX="${ZR_WINEPREFIX:-$ZR_BUILD_DIR/wineprefix}"
export WINEARCH=win64
export WINEDEBUG=-all
export WINE=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)
unset http_proxy https_proxy ftp_proxy all_proxy no_proxy HTTP_PROXY HTTPS_PROXY FTP_PROXY ALL_PROXY NO_PROXY

# The font names the layouts and the system's dialogs ask for, which the
# prefix maps to the CJK font.
ZR_CJK_FONT_NAMES=('微软雅黑' 'Microsoft YaHei' 'SimSun' '宋体' 'SimHei' '黑体' 'NSimSun' 'MS Shell Dlg' 'MS Shell Dlg 2')
# The skin's own font names.
ZR_SKIN_FONT_NAMES=('微软雅黑' 'Microsoft YaHei')

# Creates the prefix once: no Mono or Gecko install prompts (they would wait
# for a click), and the skin's Chinese font names mapped to a CJK font. Each
# later addition has a marker of its own, so a prefix made before it gets it
# too.
zr_wine_prefix() {
  [ -f "$WINEPREFIX/.zr-ready" ] || zr_wine_prefix_create
  zr_wine_no_crash_dialog
  zr_wine_font_links
  zr_wine_page_fonts
}

zr_wine_prefix_create() {
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" "$WINE" wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1 || true
  "$WINESERVER" -w
  local reg="$WINEPREFIX/zr-fonts.reg"
  # A UTF-16 .reg file keeps the Chinese names intact whatever the code page.
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
    for f in "${ZR_CJK_FONT_NAMES[@]}"; do
      printf '"%s"="WenQuanYi Micro Hei"\r\n' "$f"
    done
    printf '\r\n'
  } | iconv -f UTF-8 -t UTF-16 >"$reg"
  "$WINE" regedit /S "$(winepath_w "$reg")" >>"$WINEPREFIX/wineboot.log" 2>&1 || true
  "$WINESERVER" -w
  touch "$WINEPREFIX/.zr-ready"
}

# A program that crashes ends at once, its backtrace in its output: Wine's
# debugger shows no crash dialog, which would wait for a click until the
# test's timeout.
zr_wine_no_crash_dialog() {
  [ -f "$WINEPREFIX/.zr-no-crash-dialog" ] && return 0
  "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >>"$WINEPREFIX/wineboot.log" 2>&1 || true
  "$WINESERVER" -w
  touch "$WINEPREFIX/.zr-no-crash-dialog"
}

# Every language's glyphs in the skin's font, as Windows's font fallback
# gives them. Wine draws a character that the chosen font lacks from the
# fonts linked to it (HKLM\...\FontLink\SystemLink, one REG_MULTI_SZ of
# "file,face" per font name), but text of a script that it shapes (Thai) it
# draws with the chosen font alone. So the skin's names map to a Thai font
# that also has every Latin letter of Vietnamese, so that no word takes
# letters from two typefaces: Laksaman, from Debian's fonts-thai-tlwg (Loma,
# the font of the skin's Thai pictures, lacks Vietnamese's letters with
# two marks, among others). It is linked to the CJK font and DejaVu Sans
# (fonts-wqy-microhei, fonts-dejavu-core); the other CJK names keep the CJK
# font, linked to Laksaman and DejaVu Sans. Wine finds the files through
# fontconfig.
zr_wine_font_links() {
  local marker="$WINEPREFIX/.zr-font-links-3"
  [ -f "$marker" ] && return 0
  local file files
  files=$(fc-list --format='%{file}\n')
  for file in Laksaman.ttf wqy-microhei.ttc DejaVuSans.ttf; do
    if ! grep -q "/$file\$" <<<"$files"; then
      echo "wine-env: font file $file not found (fonts-thai-tlwg, fonts-wqy-microhei, fonts-dejavu-core)" >&2
      return 0
    fi
  done
  local reg="$WINEPREFIX/zr-fontlinks.reg" name
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
    for name in "${ZR_SKIN_FONT_NAMES[@]}"; do printf '"%s"="Laksaman"\r\n' "$name"; done
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
    # Wine looks a face other than the regular one up by its full name.
    for name in 'Laksaman' 'Laksaman Bold' 'Laksaman Italic' 'Laksaman Bold Italic'; do
      printf '"%s"=%s\r\n' "$name" "$(zr_reg_multi_sz 'wqy-microhei.ttc,WenQuanYi Micro Hei' 'DejaVuSans.ttf,DejaVu Sans')"
    done
    printf '"WenQuanYi Micro Hei"=%s\r\n' "$(zr_reg_multi_sz 'Laksaman.ttf,Laksaman' 'DejaVuSans.ttf,DejaVu Sans')"
    printf '\r\n'
  } | iconv -f UTF-8 -t UTF-16 >"$reg"
  "$WINE" regedit /S "$(winepath_w "$reg")" >>"$WINEPREFIX/wineboot.log" 2>&1 || return 0
  "$WINESERVER" -w
  touch "$marker"
}

# Every language's glyphs in the page's fonts, as Windows gives Tahoma and
# Courier New (the faces the engine's page view draws text and preformatted
# text in) its Thai and Vietnamese. As with the skin's font, Wine draws Thai
# with the chosen font alone, so the names map to Thai fonts of
# fonts-thai-tlwg: Tahoma to Laksaman, the skin's font, whose links
# (zr_wine_font_links) bring the CJK font and DejaVu Sans, and Courier New to
# Tlwg Mono. No monospaced Thai font has Vietnamese's letters: Tlwg Mono is
# linked first to DejaVu Sans Mono, so the letters it lacks come from a
# monospaced Latin face, then to the CJK font.
zr_wine_page_fonts() {
  local marker="$WINEPREFIX/.zr-page-fonts-2"
  [ -f "$marker" ] && return 0
  local file files
  files=$(fc-list --format='%{file}\n')
  for file in Laksaman.ttf TlwgMono.ttf wqy-microhei.ttc DejaVuSansMono.ttf; do
    if ! grep -q "/$file\$" <<<"$files"; then
      echo "wine-env: font file $file not found (fonts-thai-tlwg, fonts-wqy-microhei, fonts-dejavu-core)" >&2
      return 0
    fi
  done
  local reg="$WINEPREFIX/zr-pagefonts.reg" name
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
    # Wine knows Tlwg Mono's family as "TlwgMono".
    printf '"Tahoma"="Laksaman"\r\n"Courier New"="TlwgMono"\r\n'
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]\r\n'
    for name in 'TlwgMono' 'Tlwg Mono Bold' 'Tlwg Mono Oblique' 'Tlwg Mono Bold Oblique'; do
      printf '"%s"=%s\r\n' "$name" "$(zr_reg_multi_sz 'DejaVuSansMono.ttf,DejaVu Sans Mono' 'wqy-microhei.ttc,WenQuanYi Micro Hei')"
    done
    printf '\r\n'
  } | iconv -f UTF-8 -t UTF-16 >"$reg"
  "$WINE" regedit /S "$(winepath_w "$reg")" >>"$WINEPREFIX/wineboot.log" 2>&1 || return 0
  "$WINESERVER" -w
  touch "$marker"
}

# A registry file's hex(7) form of a REG_MULTI_SZ holding the arguments.
zr_reg_multi_sz() {
  local s
  printf 'hex(7):'
  { for s in "$@"; do printf '%s\0' "$s"; done; printf '\0'; } | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 |
    tr -s ' \n' '  ' | sed 's/^ //; s/ $//; s/ /,/g'
}

winepath_w() { printf 'Z:%s' "$(readlink -f "$1" | sed 's|/|\\|g')"; }

# Starts a virtual display unless one is given; ZR_XVFB_PID is set when started here.
zr_start_xvfb() {
  if [ -n "${ZR_DISPLAY:-}" ]; then export DISPLAY=$ZR_DISPLAY; return 0; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$ZR_BUILD_DIR/xvfb.log" 2>&1 &
    ZR_XVFB_PID=$!
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    return 0
  done
  echo "no free X display" >&2; return 1
}

# One wineserver for the whole run, and Wine's own helper processes (services,
# the desktop window) started now with their output in a log file: started by
# a test instead, they would inherit CTest's pipes and CTest would wait for
# them until its timeout.
zr_start_wineserver() {
  "$WINESERVER" -p >/dev/null 2>&1 </dev/null
  "$WINE" cmd.exe /c exit >"$WINEPREFIX/warmup.log" 2>&1 </dev/null || true
}

zr_stop_background() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  if [ -n "${ZR_XVFB_PID:-}" ]; then kill "$ZR_XVFB_PID" 2>/dev/null || true; wait "$ZR_XVFB_PID" 2>/dev/null || true; fi
}

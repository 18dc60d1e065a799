# Sourced by the scripts that need Debian packages: install_missing WHO PACKAGE... installs
# the packages as root (apt-get); otherwise it names them and ends the script with status 1.
install_missing() {
  local who=$1
  shift
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "$who: installing $*"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "$@" >/dev/null
  else
    echo "Missing packages: $*" >&2
    echo "Install them first, for example: sudo apt-get install $*" >&2
    exit 1
  fi
}

# Builds the page into ../dist and touches STAMP. Run with
#   cmake -DNPM=... -DUI_DIR=... -DSTAMP=... -P build_page.cmake
# Several build trees share the one source tree and so the one dist/ and
# node_modules/: the lock keeps their page builds from running over each other.
file(LOCK "${UI_DIR}/.build.lock" GUARD PROCESS TIMEOUT 600)

# scripts/test runs `npm ci` before configuring; a bare checkout built by hand
# may not have done so yet.
if(NOT EXISTS "${UI_DIR}/node_modules/.package-lock.json")
  execute_process(
    COMMAND "${NPM}" ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY "${UI_DIR}"
    COMMAND_ERROR_IS_FATAL ANY)
endif()

execute_process(
  COMMAND "${NPM}" run build --silent
  WORKING_DIRECTORY "${UI_DIR}"
  COMMAND_ERROR_IS_FATAL ANY)

file(TOUCH "${STAMP}")

# The unit tests that need no operating system of their own: the same sources run natively,
# under wine for the Windows build, and wherever else the core is built. Paths are relative
# to tests/.
set(ZUV_PORTABLE_UNIT_TESTS
  command_table_test.cpp
  config_file_test.cpp
  config_test.cpp
  dialogue_test.cpp
  framing_test.cpp
  help_test.cpp
  input_test.cpp
  module_commands_test.cpp
  param_commands_test.cpp
  screen_config_test.cpp
  screen_model_test.cpp
  sim_device_test.cpp
  soak_test.cpp
  tokens_test.cpp
  transfer_test.cpp)
list(TRANSFORM ZUV_PORTABLE_UNIT_TESTS PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

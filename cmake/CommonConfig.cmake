# One target that carries the language level, warnings and Qt's safety defines for every target.
add_library(vantorel_config INTERFACE)
target_compile_features(vantorel_config INTERFACE cxx_std_20)
target_compile_options(vantorel_config INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor
  $<$<BOOL:${VANTOREL_WERROR}>:-Werror>)
target_compile_definitions(vantorel_config INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)

# Writes OUTPUT: a C++ source holding the locale documents of LOCALE_DIR as string literals.
# A document that is not there yet is embedded empty; one that is not JSON fails the build.
set(tags zh-CN zh-TW en-US ja-JP ko-KR es-ES pt-BR ru-RU de-DE)
set(body "")
foreach(tag ${tags})
  set(file "${LOCALE_DIR}/${tag}.json")
  set(content "")
  if(EXISTS "${file}")
    file(READ "${file}" content)
    string(JSON kind ERROR_VARIABLE err TYPE "${content}")
    if(err)
      message(FATAL_ERROR "${file}: not valid JSON: ${err}")
    endif()
    string(FIND "${content}" ")plt_locale\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file}: holds the literal's delimiter")
    endif()
  endif()
  string(APPEND body "    {\"${tag}\", R\"plt_locale(${content})plt_locale\"},\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from ${LOCALE_DIR}; do not edit.
#include \"app/i18n.h\"

namespace purrlin::app {

std::span<const LocaleDocument> embedded_locale_documents() {
  static constexpr LocaleDocument DOCS[] = {
${body}  };
  return DOCS;
}

}  // namespace purrlin::app
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

# Compiling files together, a few to one compile: the project's headers are
# then parsed, and the inline functions and templates they use emitted, once
# per batch rather than once per file. A file joins its batch by an include
# written from the repository root, so the batch is the same text in every
# checkout and the shared cache still hits. Editing one file recompiles its
# batch.
#
# A batch sees the helpers of the files before it: two files whose helpers
# of the same name differ, or whose using-directives make a name ambiguous,
# cannot share one. Such a file is compiled apart (its name without
# extension in the apart list); renaming its helpers lets it join again.

# orvel_unity_batches(<out> <name> <batch size> <apart names> <files>...)
# Sets <out> to the sources that compile <files> in their order: each run of
# files between two compiled apart is split into batches of about equal
# sizes, written as build/.../unity/<name>_<n>.cpp. <apart names> is the
# name of a list variable of file names without extension.
function(orvel_unity_batches out name size apart)
  set(sources)
  set(run)
  set(batch 0)
  foreach(src ${ARGN} END)
    get_filename_component(stem ${src} NAME_WE)
    if(NOT src STREQUAL "END" AND NOT stem IN_LIST ${apart})
      list(APPEND run ${src})
      continue()
    endif()
    list(LENGTH run count)
    if(count EQUAL 1)
      list(APPEND sources ${run})
    elseif(count GREATER 1)
      math(EXPR batches "(${count} + ${size} - 1) / ${size}")
      set(text)
      set(index 0)
      set(first 0)
      foreach(file ${run})
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${file})
        string(APPEND text "#include \"${rel}\"\n")
        math(EXPR index "${index} + 1")
        # Batch b of this run ends after file (b + 1) * count / batches.
        math(EXPR last "(${first} + 1) * ${count} / ${batches}")
        if(index EQUAL last)
          set(unity ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${batch}.cpp)
          # Written only when its text changes: an unchanged batch is not rebuilt.
          file(CONFIGURE OUTPUT ${unity} CONTENT "${text}" @ONLY)
          list(APPEND sources ${unity})
          set(text)
          math(EXPR first "${first} + 1")
          math(EXPR batch "${batch} + 1")
        endif()
      endforeach()
    endif()
    set(run)
    if(NOT src STREQUAL "END")
      list(APPEND sources ${src})
    endif()
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(floravin_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

if(FLORAVIN_SANITIZE)
  add_compile_options(-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

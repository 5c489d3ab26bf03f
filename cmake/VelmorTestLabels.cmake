# Labels for the tests gtest_discover_tests finds. Its PROPERTIES flatten a
# list, so a test could get only one label there; instead ctest reads a small
# script after the discovered tests, which labels every test of the list
# (gtest_discover_tests' TEST_LIST) with all the labels given.
function(velmor_label_discovered_tests test_list)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${test_list}_labels.cmake")
    file(WRITE "${script}"
        "foreach(test IN LISTS ${test_list})\n"
        "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARGN}\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

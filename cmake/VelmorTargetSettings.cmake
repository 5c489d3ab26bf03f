# Definitions shared by JUCE's own code and ours. The version is the project's
# (CMakeLists.txt), the one place it is written.
set(VELMOR_JUCE_DEFINITIONS
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_XRENDER=1
    JUCE_APPLICATION_NAME_STRING="VELMOR Calculator"
    JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

# One place for the settings every target of ours is compiled with, so that the
# app, the tests and the benchmarks see identical code. Never fast-math: the
# calculator's results must be exact IEEE doubles.
function(velmor_apply_target_settings target)
    target_compile_features(${target} PRIVATE cxx_std_17)
    target_link_libraries(${target} PRIVATE
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VELMOR_SANITIZERS)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# Sanitizers must reach JUCE's library too, or container overflow checks misfire.
if(VELMOR_SANITIZERS)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

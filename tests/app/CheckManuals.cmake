# The user manuals the build wrote beside the program, checked with the tools a user's
# system would use on them:
#   cmake -DFOLDER=<application folder> -DSOURCES=<manual sources>
#         -DLANGUAGES=<folder of the .ts files> -P CheckManuals.cmake
# The .doc must open as formatted text (Rich Text or the binary Word format), the PDF must
# carry every font it uses, a Chinese one among them, and read as its Chinese title; both
# sources have the same chapters, and neither speaks of the change log, which no menu shows.
# Both name the controls the operator looks for with the words their windows show, and
# neither describes a way the program does not offer.
set(english "${FOLDER}/Tintrix User Manual.doc")
set(chinese "${FOLDER}/Tintrix 用户手册.pdf")
foreach(manual "${english}" "${chinese}")
    if(NOT EXISTS "${manual}")
        message(FATAL_ERROR "missing: ${manual}")
    endif()
endforeach()

execute_process(COMMAND file -b "${english}" OUTPUT_VARIABLE kind RESULT_VARIABLE failed)
if(failed OR NOT kind MATCHES "^(Rich Text Format|Composite Document File V2 Document)")
    message(FATAL_ERROR "the English manual is no word-processor document: ${kind}")
endif()

execute_process(COMMAND pdffonts "${chinese}" OUTPUT_VARIABLE fonts RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "pdffonts cannot read the Chinese manual")
endif()
string(REPLACE "\n" ";" rows "${fonts}")
set(chineseFont FALSE)
set(fontCount 0)
foreach(row IN LISTS rows)
    # name, type, encoding, then the emb, sub and uni columns and the object id.
    if(row MATCHES "^([^ ]+) +.* (yes|no) +(yes|no) +(yes|no) +[0-9]+ +[0-9]+$")
        math(EXPR fontCount "${fontCount} + 1")
        if(NOT CMAKE_MATCH_2 STREQUAL "yes")
            message(FATAL_ERROR "a font is not embedded: ${row}")
        endif()
        if(CMAKE_MATCH_1 MATCHES "DroidSansFallback|CJK|WenQuanYi|WQY|UMing|UKai|Hei|Song")
            set(chineseFont TRUE)
        endif()
    endif()
endforeach()
if(fontCount EQUAL 0 OR NOT chineseFont)
    message(FATAL_ERROR "no embedded Chinese font in the Chinese manual:\n${fonts}")
endif()

execute_process(COMMAND pdftotext -enc UTF-8 "${chinese}" - OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed OR NOT text MATCHES "Tintrix 用户手册")
    message(FATAL_ERROR "the Chinese title does not read from the PDF")
endif()
if(text MATCHES "更新日志")
    message(FATAL_ERROR "the Chinese manual mentions the change log")
endif()
foreach(chapter 1 2 3 4 5 6 7 8 9 10 11)
    if(NOT text MATCHES "\n${chapter}\\. ")
        message(FATAL_ERROR "chapter ${chapter} is missing from the Chinese manual")
    endif()
endforeach()

foreach(language en zh)
    file(STRINGS "${SOURCES}/UserManual_${language}.txt" headings REGEX "^## ")
    set(numbers "")
    foreach(heading IN LISTS headings)
        string(REGEX MATCH "^## ([0-9]+)\\." number "${heading}")
        list(APPEND numbers "${CMAKE_MATCH_1}")
    endforeach()
    set(chapters_${language} "${numbers}")
endforeach()
foreach(language en zh)
    file(READ "${SOURCES}/UserManual_${language}.txt" source)
    string(TOLOWER "${source}" source)
    if(source MATCHES "change ?log|更新日志|readme")
        message(FATAL_ERROR "the ${language} manual mentions the change log: ${CMAKE_MATCH_0}")
    endif()
endforeach()
if(NOT chapters_en STREQUAL chapters_zh OR NOT chapters_en STREQUAL "1;2;3;4;5;6;7;8;9;10;11")
    message(FATAL_ERROR "the manuals' chapters differ: ${chapters_en} and ${chapters_zh}")
endif()

# The text a window shows for a source text of a context, in the given translation file:
# the translation, or the source where the file leaves it empty.
function(window_text translations context source result)
    file(READ "${translations}" xml)
    string(FIND "${xml}" "<name>${context}</name>" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "${translations} has no context ${context}")
    endif()
    string(SUBSTRING "${xml}" ${start} -1 block)
    string(FIND "${block}" "</context>" end)
    string(SUBSTRING "${block}" 0 ${end} block)
    string(FIND "${block}" "<source>${source}</source>" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${translations} has no text \"${source}\" in ${context}")
    endif()
    string(SUBSTRING "${block}" ${at} -1 block)
    string(REGEX MATCH "<translation[^>]*>([^<]*)</translation>" found "${block}")
    if(found AND NOT CMAKE_MATCH_1 STREQUAL "")
        set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${result} "${source}" PARENT_SCOPE)
    endif()
endfunction()

# Controls the manuals send the operator to, as context|source text: the tree's and the
# quality-control table's right-click entries that take records in, the letdown box, the
# docks and menu entries the chapters open, the batch field and the correction's sample.
set(named_controls
    "Warehouse|Make a Sample"
    "QualityControl|Make a Standard"
    "Characterization|Letdown"
    "MainWindow|Characterization"
    "MainWindow|Automatic color matching"
    "MainWindow|Modify DataBases"
    "Spectrometernew|AutoMatch"
    "CorrectionFormula|Repro #1"
    "CorrectionFormula|correct")
# Ways the program does not offer (the tree drags nothing out; no menu opens the record
# dialog) and names no window of the program shows.
set(wrong_en "dragged from the database tree" "record dialog")
set(wrong_zh "从数据库树拖入" "记录对话框" "梯度" "颜料表征" "AutoMatch" "可见列")
foreach(language en zh)
    file(READ "${SOURCES}/UserManual_${language}.txt" source)
    foreach(control IN LISTS named_controls)
        string(REPLACE "|" ";" parts "${control}")
        list(GET parts 0 context)
        list(GET parts 1 text)
        window_text("${LANGUAGES}/Tintrix_${language}.ts" "${context}" "${text}" shown)
        string(FIND "${source}" "${shown}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the ${language} manual does not name \"${shown}\" (${context}: ${text}) as its window shows it")
        endif()
    endforeach()
    foreach(wrong IN LISTS wrong_${language})
        string(FIND "${source}" "${wrong}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "the ${language} manual says \"${wrong}\", which the program does not show or do")
        endif()
    endforeach()
endforeach()

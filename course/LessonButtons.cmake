# cmake -DINI=lessons/mc.ini -DLESSONS="lesson1;lesson2" -P LessonButtons.cmake
# Fails when a lesson of COURSE_LESSONS has no button in the lessons' shell: its programs would be
# installed, but no student could start it.
file(STRINGS "${INI}" lines)
foreach(lesson IN LISTS LESSONS)
    set(found FALSE)
    foreach(line IN LISTS lines)
        if(line MATCHES "^Btn[0-9]+_Prog=${lesson}/")
            set(found TRUE)
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "${INI} starts ${lesson} from no button (BtnK_Prog=${lesson}/...)")
    endif()
endforeach()

# mvimage-object: the music video thumbnail loader compiled on its own into a relocatable
# object. It is linked into nothing; the application gets the same source through mubix_app.
add_library(mvimage-object OBJECT ${CMAKE_SOURCE_DIR}/src/onlinelist/MVImageDownloader.cpp)
target_include_directories(mvimage-object PRIVATE ${CMAKE_SOURCE_DIR}/src)
# Headers and compile flags only: an object library links nothing.
target_link_libraries(mvimage-object PRIVATE Qt6::Core Qt6::Gui)

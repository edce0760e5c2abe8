# What a page says of a toolkit program that brings no words of its own
# (NAME is the program's name): see vgademo_page.cmake.
set(PAGE_TITLE "${NAME} - vgademo toolkit")
set(PAGE_DESCRIPTION "${NAME}, a program made with the vgademo graphics toolkit, played in the browser on an emulated VGA PC.")
set(PAGE_HINT "A key goes on.")
set(PAGE_ICON icon.svg)

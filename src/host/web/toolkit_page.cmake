# What a page says of a toolkit program that brings no words of its own
# (NAME is the program's name): see vgademo_page.cmake.
set(PAGE_TITLE "${NAME} - vgademo toolkit")
set(PAGE_DESCRIPTION "${NAME}, a program made with the vgademo graphics toolkit, played in the browser on an emulated VGA PC.")
set(PAGE_HINT "A key or a tap goes on. Pause: the Pause key or ❚❚. Full screen: Alt+Enter or a double click.")
set(PAGE_ICON icon.svg)

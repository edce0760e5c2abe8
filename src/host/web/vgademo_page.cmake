# What the page says of the program it is built for: its title (the tab's
# and a shared link's), a one-sentence description (search results, shared
# links, the canvas's label and the page without JavaScript), the hint shown
# at the start and while paused (what moves the program on: the page adds
# how to pause and go full screen, in words for a touch screen or for a
# keyboard and mouse), and the tab's icon (an SVG file beside this one).
# Plain text: the page's build escapes it.
set(PAGE_TITLE "vgademo")
set(PAGE_DESCRIPTION "A 1990s VGA demo - a plasma with a scrolling message, pictures that fall into place and ripple, and a fire - played in the browser on an emulated PC.")
set(PAGE_HINT "A key moves on to the next scene.")
set(PAGE_ICON icon.svg)

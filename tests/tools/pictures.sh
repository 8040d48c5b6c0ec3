# Reading screenshots with ImageMagick, shared by the end-to-end scripts.

# The largest value (0-255) of channel $2 (R, G or B) of PNG $1 in the rectangle
# x=$3 y=$4 width=$5 height=$6.
channel_max() {
  convert "$1" -crop "$5x$6+$3+$4" +repage -channel "$2" -separate \
    -format '%[fx:int(255*maxima+0.5)]' info:
}

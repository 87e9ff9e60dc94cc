#!/bin/sh
# Makes the image fixtures with ImageMagick and libtiff's tools (Debian packages imagemagick and
# libtiff-tools). Run once from this folder; the tests read the results (other tests run the tools
# on files the writers wrote).
# ImageMagick 6 writes TGA rows in memory order and takes the row-order bit from -orient: the
# bottom-up file is flipped first so that every fixture shows the same picture.
set -e
# A 4 x 2 picture: top row red, green, blue, white; bottom row black, grey, yellow, cyan.
/usr/bin/convert -size 4x2 xc:black \
  -fill red -draw 'point 0,0' -fill lime -draw 'point 1,0' -fill blue -draw 'point 2,0' -fill white -draw 'point 3,0' \
  -fill black -draw 'point 0,1' -fill 'rgb(128,128,128)' -draw 'point 1,1' -fill yellow -draw 'point 2,1' -fill cyan -draw 'point 3,1' \
  -depth 8 ppm:picture.ppm
/usr/bin/convert picture.ppm -type TrueColor -orient TopLeft -compress None magick-rgb24.tga
/usr/bin/convert picture.ppm -alpha set -channel A -evaluate set 50% +channel -flip -orient BottomLeft -compress None magick-rgba32.tga
# A 16 x 16 picture of 256 different colours, for colour maps of 256 entries: (17x, 17y, 255 - 8x - 8y).
python3 -c 'import sys; sys.stdout.buffer.write(b"P6 16 16 255\n" + bytes(v for y in range(16) for x in range(16) for v in (17*x, 17*y, 255-8*x-8*y)))' > colours.ppm
/usr/bin/convert colours.ppm -type Palette -orient TopLeft -compress None magick-palette.tga
/usr/bin/convert picture.ppm -type TrueColor -compress None -define tiff:rows-per-strip=1 magick-rgb.tif
/usr/bin/convert picture.ppm -alpha set -channel A -evaluate set 50% +channel -compress None magick-rgba.tif
/usr/bin/convert colours.ppm -type Palette -depth 8 -compress None magick-palette.tif
tiffcp -B -c none -r 1 magick-palette.tif tiffcp-palette-big.tif
tiffcp -c lzw magick-rgb.tif tiffcp-rgb-lzw.tif
# Strips of 3 rows: the sixth and last strip holds the one row left.
tiffcp -c none -r 3 magick-palette.tif tiffcp-palette-strips.tif
rm picture.ppm colours.ppm

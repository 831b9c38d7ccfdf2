#!/usr/bin/env bash
# Draws the shell's images (left column, tab and settings buttons, settings menu, sleep timer
# panel) into resources/images with ImageMagick, and the launch greeting into resources/login.wav
# with ffmpeg. The files are committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")/../resources"
out=images
mkdir -p "$out"
font=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
grey='#c9c9c9'
blue='#53acdd'

# A tab image at twice its 30 x 50 point size: a glyph above the tab's name.
tab() { # name normal-or-click colour label draw-args...
  local file=$1 colour=$2 label=$3
  shift 3
  convert -size 60x100 xc:none -fill none -stroke "$colour" -strokewidth 4 "$@" \
    -stroke none -fill "$colour" -font "$font" -pointsize 22 -gravity south -annotate +0+4 "$label" \
    "$out/$file@2x.png"
}
glyph_my=(-draw "circle 30,20 30,8" -draw "arc 10,34 50,74 180,360")
glyph_search=(-draw "circle 26,26 26,10" -draw "line 37,37 50,50")
glyph_lib=(-draw "line 22,10 22,44" -draw "line 22,10 48,4" -draw "line 48,4 48,38" -fill "$grey"
  -draw "circle 16,44 22,44" -draw "circle 42,38 48,38")
glyph_singer=(-draw "roundrectangle 22,4 38,32 8,8" -draw "arc 14,14 46,40 0,180" -draw "line 30,40 30,50")
glyph_radio=(-draw "roundrectangle 8,16 52,50 6,6" -draw "line 16,16 40,4" -draw "circle 40,33 40,25")
glyph_mv=(-draw "roundrectangle 6,8 54,48 6,6" -draw "polygon 24,18 24,38 40,28")
for pair in "my:我的:glyph_my" "search:搜索:glyph_search" "musicLib:乐库:glyph_lib" "singer:歌手:glyph_singer" \
            "radio:电台:glyph_radio" "mv:MV:glyph_mv"; do
  IFS=: read -r name label var <<<"$pair"
  declare -n g=$var
  tab "nav_${name}_nomal" "$grey" "$label" "${g[@]}"
  tab "nav_${name}_click" "#ffffff" "$label" "${g[@]//$grey/#ffffff}"
  unset -n g
done
gear=(-draw "circle 30,30 30,16" -draw "circle 30,30 30,24")
tab nav_setting_nomal "$grey" "设置" "${gear[@]}"
tab nav_setting_click "$blue" "设置" "${gear[@]}"

# The column and the screen behind the pages.
convert -size 16x100 gradient:'#2b2f36-#1d2026' "$out/nav_left_bg.png"
convert -size 140x140 xc:none -fill "$blue" -draw "roundrectangle 4,4 136,136 14,14" "$out/nav_icon_hover_bg@2x.png"
convert -size 130x130 xc:none -fill '#3c424c' -draw "circle 65,65 65,2" "$out/nav_user_head_bg@2x.png"
convert -size 126x126 xc:none -fill '#8a93a0' -draw "circle 63,46 63,22" -draw "ellipse 63,120 44,40 180,360" \
  "$out/nav_default_user_nomal@2x.png"
convert -size 142x2 xc:'#41464f' "$out/nav_separate_line@2x.png"
# Gradients stretch without loss, so they are drawn small: a small file decodes at once.
convert -size 16x256 gradient:'#e9e4dc-#d8d2c8' "$out/backgroundImage.png"
convert -size 16x190 gradient:'#33373e-#202328' "$out/play_bar_bg2@2x.png"

# The settings menu and its panels.
convert -size 60x60 xc:none -fill '#f7f5f1' -stroke '#c9c3b8' -strokewidth 2 -draw "roundrectangle 1,1 58,58 10,10" \
  "$out/hdmx_setting_bg@2x.png"
convert -size 20x4 xc:'#e1dbd1' "$out/hd_setline@2x.png"
convert -size 20x100 xc:'#e6f3fa' "$out/hd_setbtnbg@2x.png"
convert -size 776x110 gradient:'#5fb6e3-#3e9ccd' "$out/hd_settop@2x.png"
convert -size 16x16 xc:'#f7f5f1' "$out/hd_setbody@2x.png"
convert -size 1200x112 gradient:'#5fb6e3-#3e9ccd' "$out/hd_feedback_top@2x.png"
convert -size 16x16 xc:'#f7f5f1' "$out/hd_feedback_body@2x.png"
cross=(-stroke white -strokewidth 5 -draw "line 14,14 44,44" -draw "line 44,14 14,44")
convert -size 58x58 xc:none "${cross[@]}" "$out/hd_setclose_normal@2x.png"
convert -size 58x58 xc:none -fill '#ffffff55' -draw "circle 29,29 29,2" "${cross[@]}" "$out/hd_setclose_press@2x.png"
switch() { # file knob-x fill
  convert -size 72x42 xc:none -fill "$3" -draw "roundrectangle 1,1 70,40 20,20" -fill white -draw "circle $2,21 $2,5" \
    "$out/$1@2x.png"
}
switch hd_hello_on 51 "$blue"
switch hd_hello_off 21 '#c9c3b8'
button() { # file fill label
  convert -size 334x78 xc:none -fill "$2" -draw "roundrectangle 1,1 332,76 38,38" -fill white -font "$font" \
    -pointsize 34 -gravity center -annotate +0+0 "$3" "$out/$1@2x.png"
}
button start_normal "$blue" "开始"
button start_highlight '#3e8fbe' "开始"
button pause_normal '#e39a4c' "暂停"
button pause_highlight '#c7803a' "暂停"
button feedback_btn_normal "$blue" ""
button feedback_btn_click '#3e8fbe' ""
convert -size 510x510 xc:none -fill '#fbfaf8' -draw "circle 255,255 255,2" "$out/timermiddle@2x.png"
convert -size 300x300 xc:none -fill none -stroke white -strokewidth 8 -draw "arc 40,40 260,260 200,340" \
  -fill white -draw "polygon 236,92 262,150 206,140" -draw "circle 150,150 150,138" "$out/instruction@2x.png"
# The field frames are drawn at the size they are shown at (the message boxes of the feedback form
# and the share composer, 552 and 554 x 146 points; the contact field, 472 x 45): a frame stretched
# from a small piece thickens and blurs its border.
frame() { # file stroke width height
  convert -size "$3x$4" xc:white -fill none -stroke "$2" -strokewidth 3 \
    -draw "roundrectangle 2,2 $(($3 - 3)),$(($4 - 3)) 10,10" "$out/$1@2x.png"
}
frame weiboInputFrame-normal '#d5cfc4' 1108 292
frame weiboInputFrame-on "$blue" 1108 292
frame feedback_contact_input_nomal '#d5cfc4' 944 90
frame feedback_contact_input_click "$blue" 944 90

# The lists' own pieces: the list-name field and the head tag of the new-list alert, the grid's
# delete badge, cover grounds and frame.
field() { # file stroke
  convert -size 672x90 xc:none -fill white -stroke "$2" -strokewidth 3 -draw "roundrectangle 2,2 669,87 12,12" \
    "$out/$1@2x.png"
}
field alertForCreateTextFieldNomal '#d5cfc4'
field alertForCreateTextFieldClick "$blue"
convert -size 180x110 xc:none -fill none -stroke white -strokewidth 6 -draw "roundrectangle 52,24 116,86 6,6" \
  -draw "line 66,42 102,42" -draw "line 66,56 102,56" -draw "line 66,70 88,70" -fill white -stroke none \
  -draw "circle 122,82 122,66" -fill '#2a9fd6' -draw "rectangle 114,80 130,84" -draw "rectangle 120,74 124,90" \
  "$out/alertHeadAddTagImageForTextFiledAlert@2x.png"
badge() { # file fill
  convert -size 52x56 xc:none -fill "$2" -stroke white -strokewidth 3 -draw "circle 26,28 26,4" \
    -draw "line 17,19 35,37" -draw "line 35,19 17,37" "$out/$1@2x.png"
}
badge collectionDelect_nomal '#e85a3c'
badge collectionDelect_Click '#b83a22'
cover() { # file fill ink
  convert -size 300x300 xc:"$2" -fill "$3" -draw "ellipse 118,206 34,26 0,360" -draw "rectangle 144,80 154,206" \
    -draw "polygon 144,80 206,100 206,128 154,110" "$out/$1@2x.png"
}
cover collectionLoadingscapeNomalImage '#d9d4cb' '#a8a296'
cover collectionLoadingPonitClickImage '#c4beb3' '#8f897e'
convert -size 304x308 xc:none -fill '#fbfaf8' -stroke '#d5cfc4' -strokewidth 3 -draw "roundrectangle 2,2 301,305 8,8" \
  -fill none -stroke '#e6e1d8' -strokewidth 2 -draw "line 12,210 292,210" "$out/playListViewRadio-normal@2x.png"

# No time stamps in the files, so that drawing them again changes nothing.
mogrify -strip -define png:exclude-chunks=date,time "$out"/*.png

# The greeting: three rising notes with a soft end, 1.6 s, 16-bit PCM.
ffmpeg -nostdin -loglevel error -y -f lavfi \
  -i "aevalsrc='0.25*sin(2*PI*(if(lt(t,0.4),523.25,if(lt(t,0.8),659.25,783.99)))*t)*exp(-1.2*t)':s=44100:d=1.6" \
  -ac 2 -c:a pcm_s16le -bitexact -fflags +bitexact login.wav

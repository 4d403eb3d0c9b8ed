episode 105 scene 5 next 6 about "안개 낀 부두에서 방송국 자료가 실린 배가 떠나려 한다."
bad 403 scene 3

@music TENSION
@sound wave
@bg HARBOR
@effect fade-in
새벽 5시 5분, 월평항 3부두. 안개 속에서 작은 어선 한 척이 시동을 걸고 있었다.
@cut 106 check
배 위로 상자 몇 개가 급히 옮겨지고 있었다. 상자마다 '월평FM 자료실' 스티커가 붙어 있었다.
지호 (14, stand): 방송국 옛날 자료들이야. 국장이 바다에 버릴 생각인가 봐.
@sound footsteps
석진 (4, stand): 너희도 왔구나.
연화 (10): 석진 선배? 여기서 뭐 해요?
@voice VO_EP_05_06
석진 (13, stand): 사실 나, 며칠 전부터 국장을 따라다녔어. 자료실 물건이 자꾸 없어지길래.
석진 (12, stand): 아까 송신실에 있었다고 한 거, 거짓말이었어. 방송 전에 국장이 부두에 다녀오는 걸 보고 따라갔다가 막 돌아온 참이었거든. 말 못 해서 미안하다.
@sound car_engine
@vibrate
@effect shake
그때 배의 엔진 소리가 커졌다. 밧줄이 풀리고 있었다.
@effect shake
지호 (6, stand): 배가 떠난다!
choice 1051 timed
option 10511 "출항하는 배에 뛰어오른다" bad 403
    @sound wave
    @effect dark
    나는 부두 끝을 박차고 뛰었다. 하지만 젖은 갑판은 내 발을 받아 주지 않았다.
    @effect fade-out
    차갑고 검은 바다가 모든 소리를 삼켰다.
    end
option 10512 "원식의 택시로 뒤쫓는다" next 115
    @sound car_engine
    원식 (6, stand): 타! 이 동네 길은 내가 눈 감고도 알아!
    연화 (6): 기사님? 어떻게 여기까지…….
    원식 (7, stand): 아가씨가 걱정돼서 따라왔지. 자, 꽉 잡아!
option 10513 "부두 사무실을 뒤진다"
    @effect highlight
    부두 사무실 책상 위에 출항 신고서가 있었다. 선주: 강대호. 목적지: 등대산 뒤편 선착장.
    석진 (14, stand): 배가 산 뒤쪽 선착장으로 간다는 거네. 거기서 송신탑까지는 걸어서 10분이야.
    지호 (6, stand): 산길로 가자. 배보다 먼저 도착할 수 있어.
@music MYSTERY
@bg HARBOR
안개 너머로 등대산 송신탑 꼭대기가 보였다. 빨간 항공 표시등은 꺼져 있었다.
석진 (12, stand): 저 탑, 20년 전에 불난 뒤로 한 번도 불이 켜진 적이 없어.
@effect fade-out
남은 시간은 55분. 우리는 탑을 향해 움직였다.
